// Conversion of date-times between a time zone's local time and UTC.
//
// A zone is a list of periods, each one offset from UTC (local minus UTC, in
// seconds) with the moments, in the zone's local time, at which it begins:
// once at its start date-time, or again at every occurrence of a yearly rule
// whose series starts there. The period in force at a moment is the one whose
// latest beginning at or before it is the latest; among equal beginnings the
// one later in the list wins, and a beginning at or before 0000-01-01 00:00
// never counts. When no period has begun, the value is left unchanged.
//
// - To UTC: each period's latest beginning is sought for the local value
//   itself; then the value moves back by the chosen offset.
// - From UTC: each period's latest beginning is sought for the UTC value read
//   as that period's local time (the value plus its own offset); then the
//   value moves forward by the chosen offset.
// Moving a value carries into the date and drops its hundredths.
//
// Cost: one nearest-occurrence lookup per period, which jumps to the year in
// question (no scan of years, no allocation).
//
// Thread safety: conversions only read the zone; a CxZoneRules may be shared
// by threads once built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "datamodel/recurrencepattern.h"
#include "datamodel/recurrencerule.h"
#include "tools/datetime.h"

// The periods of a zone, as the conversions read them.
class CxZonePeriods {
 public:
  virtual ~CxZonePeriods() = default;
  virtual size_t PeriodCount() const = 0;
  // Local time minus UTC, in seconds.
  virtual int32_t PeriodOffset(size_t i) const = 0;
  // True when period i has begun at or before `t`, with `out` its latest
  // beginning.
  virtual bool PeriodLatestStart(size_t i, const DateTime& t, DateTime& out) const = 0;
};

// The latest beginning at or before `t` of a period that begins at `start`
// and, when `rule` is given, again at every occurrence of it.
bool CxPeriodLatestStart(const DateTime& start, const CxRecurrencePattern* rule, const DateTime& t,
                         DateTime& out);

void CxZoneConvertToUTC(const CxZonePeriods& zone, DateTime& t);
void CxZoneConvertFromUTC(const CxZonePeriods& zone, DateTime& t);

// One period as plain values.
struct CxZonePeriod {
  DateTime aStartDate;
  int32_t nOffset = 0;
  std::optional<CxRecurrenceRule> aStartRecurrence;  // empty: the period begins once
};

// A zone of plain periods; the rules are prepared once, when it is built.
class CxZoneRules : public CxZonePeriods {
 public:
  explicit CxZoneRules(const std::vector<CxZonePeriod>& periods);

  size_t PeriodCount() const override { return aPeriods.size(); }
  int32_t PeriodOffset(size_t i) const override { return aPeriods[i].nOffset; }
  bool PeriodLatestStart(size_t i, const DateTime& t, DateTime& out) const override;

  void ConvertToUTC(DateTime& t) const { CxZoneConvertToUTC(*this, t); }
  void ConvertFromUTC(DateTime& t) const { CxZoneConvertFromUTC(*this, t); }

 private:
  struct Period {
    DateTime aStart;
    int32_t nOffset;
    std::optional<CxRecurrencePattern> aRule;
  };
  std::vector<Period> aPeriods;
};
