#include "datamodel/zoneperiods.h"

#include "datetimekey.h"

namespace {

// The offset of the period in force for `t`; false when none has begun.
bool ChooseOffset(const CxZonePeriods& zone, const DateTime& t, bool fromUtc, int32_t& offset) {
  DateTime best(Date(101), Time(0));
  bool found = false;
  for (size_t i = zone.PeriodCount(); i-- > 0;) {
    const int32_t periodOffset = zone.PeriodOffset(i);
    const DateTime c = fromUtc ? cxdt::AddSeconds(t, periodOffset) : t;
    DateTime begun;
    if (zone.PeriodLatestStart(i, c, begun) && begun > best) {
      best = begun;
      offset = periodOffset;
      found = true;
    }
  }
  return found;
}

}  // namespace

bool CxPeriodLatestStart(const DateTime& start, const CxRecurrencePattern* rule, const DateTime& t,
                         DateTime& out) {
  if (rule) return rule->GetFirstSmallerReplica(start, t, out, 1);
  out = start;
  return start <= t;
}

void CxZoneConvertToUTC(const CxZonePeriods& zone, DateTime& t) {
  int32_t offset = 0;
  if (ChooseOffset(zone, t, false, offset)) t = cxdt::AddSeconds(t, -int64_t{offset});
}

void CxZoneConvertFromUTC(const CxZonePeriods& zone, DateTime& t) {
  int32_t offset = 0;
  if (ChooseOffset(zone, t, true, offset)) t = cxdt::AddSeconds(t, offset);
}

CxZoneRules::CxZoneRules(const std::vector<CxZonePeriod>& periods) {
  aPeriods.reserve(periods.size());
  for (const CxZonePeriod& p : periods) {
    Period& q = aPeriods.emplace_back(Period{p.aStartDate, p.nOffset, std::nullopt});
    if (p.aStartRecurrence) q.aRule.emplace(*p.aStartRecurrence);
  }
}

bool CxZoneRules::PeriodLatestStart(size_t i, const DateTime& t, DateTime& out) const {
  const Period& p = aPeriods[i];
  return CxPeriodLatestStart(p.aStart, p.aRule ? &*p.aRule : nullptr, t, out);
}
