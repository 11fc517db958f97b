/*
 * Registers a time zone's properties and converts times to and from UTC. The conversion itself
 * lives in the shared zone period functions, which see the zone's list of infos through a small
 * adapter.
 */
#include "datamodel/timezone.h"

#include "datamodel/zoneperiods.h"
#include "objectmodel/basictypes.h"

namespace {

// The zone's periods as the conversions read them.
class InfoPeriods : public CxZonePeriods {
 public:
  explicit InfoPeriods(const CxPropertyList<CxTimeZoneInfo>& infos) : rInfos(infos) {}
  size_t PeriodCount() const override { return rInfos.Count(); }
  int32_t PeriodOffset(size_t i) const override {
    // Offsets are handed over in seconds. The cast narrows the index to the list's 16-bit index
    // type.
    return rInfos.GetObject(static_cast<unsigned short>(i))->aOffset.GetSeconds();
  }
  bool PeriodLatestStart(size_t i, const DateTime& t, DateTime& out) const override {
    return rInfos.GetObject(static_cast<unsigned short>(i))->GetFirstSmallerReplica(t, out);
  }

 private:
  // Held by reference, so an adapter must not outlive the list; the conversions below create it
  // just for one call.
  const CxPropertyList<CxTimeZoneInfo>& rInfos;
};

}  // namespace

void CxTimeZone::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxTimeZone, u"Description", aDescription, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxTimeZone, u"TimeZoneInfos", aTimeZoneInfos,
                  CxTimeZoneInfo::StaticGetClass().GetListPropertyType());
}

// Changes t in place.
void CxTimeZone::ConvertToUTC(DateTime& t) const { CxZoneConvertToUTC(InfoPeriods(aTimeZoneInfos), t); }

void CxTimeZone::ConvertFromUTC(DateTime& t) const { CxZoneConvertFromUTC(InfoPeriods(aTimeZoneInfos), t); }
