/*
 * Turns short test arguments into typed property values and stores them in two containers over one
 * store file. The list builders return a CxAny that pairs a list with its list property type; such
 * values go into Add or Update as named entries, which are translated before the container gets
 * them. The constructor creates the zones before any event can be added, so the default "UTC"
 * filled in by Add names a stored record. Failures are reported through EXPECT macros, so a test
 * carries on after them.
 */
#include "calendar.h"

#include <gtest/gtest.h>

#include "datamodel/recurrence.h"
#include "datamodel/timezoneinfo.h"

namespace cxtest {

CxRecurrenceRule Daily(uint16_t every) {
  CxRecurrenceRule r;
  r.nFrequency = every;
  return r;
}

CxRecurrenceRule Weekly(std::vector<uint16_t> days) {
  CxRecurrenceRule r;
  r.nType = CxRecurWeekly;
  r.aWeekDays = std::move(days);
  return r;
}

CxAny Rules(std::initializer_list<CxRecurrenceRule> rules) {
  CxPropertyList<CxRecurrence> list;
  for (const CxRecurrenceRule& rule : rules) list.Append()->SetRule(rule);
  return CxAny(&list, CxRecurrence::StaticGetClass().GetListPropertyType());
}

CxAny Reminders(std::initializer_list<int32_t> offsets) {
  CxReminderList list;
  for (int32_t offset : offsets) {
    CxReminder* r = list.Append();
    r->aOffset = CxDuration(offset);
    r->aSummary = U("remind");
  }
  return CxAny(&list, CxReminder::StaticGetClass().GetListPropertyType());
}

// Each row must have type 2 and a uid not seen before. For a repeated uid, emplace keeps the first
// row's values and the second row fails the test.
Result Collect(const CxMappedPropertyList<CxPropertySetUpdate>& list) {
  Result result;
  for (const Row& row : ToRows(list)) {
    EXPECT_EQ(row.type, 2) << row.uid;
    EXPECT_TRUE(result.emplace(row.uid, row.values).second) << "twice: " << row.uid;
  }
  return result;
}

namespace {
CxTimeZone* AddZone(CxObjectContainer& zones, const char* uid, int32_t offset) {
  CxPropertyList<CxTimeZoneInfo> infos;
  CxTimeZoneInfo* info = infos.Append();
  info->aStartDate = At(10101);
  info->aOffset = CxDuration(offset);
  CxPropertyValueList values;
  values.AddValue(U("Uid"), US(uid));
  values.AddValue(U("TimeZoneInfos"), CxAny(&infos, CxTimeZoneInfo::StaticGetClass().GetListPropertyType()));
  zones.TranslatePropertyValues(values);
  return static_cast<CxTimeZone*>(zones.CreateRecord(values));
}
}  // namespace

// xFile is declared before the containers, so they are destroyed first, while the file is still
// held.
Calendar::Calendar(const HpfStoreFileRef& file) : xFile(file) {
  HpfStoreDirectoryRef zones, events;
  EXPECT_EQ(xFile->getRootDirectory()->createDirectory(zones, kbu::OUString(), U("zones"), hpf::kModeReadWrite), ktlb::kOk);
  EXPECT_EQ(xFile->getRootDirectory()->createDirectory(events, kbu::OUString(), U("events"), hpf::kModeReadWrite), ktlb::kOk);
  pZones = std::make_unique<CxObjectContainer>(U("TimeZones"), zones, CxTimeZone::StaticGetClass());
  pEvents = std::make_unique<CxObjectContainer>(U("Events"), events, CxEvent::StaticGetClass());
  pUtc = AddZone(*pZones, "UTC", 0);
  pEast = AddZone(*pZones, "East", 3600);
}

CxEvent* Calendar::Add(const char* title, const DateTime& start, const DateTime& end,
                       std::initializer_list<std::pair<const char*, CxAny>> more) {
  CxPropertyValueList values = EvValues(more);
  values.AddValue(U("Title"), US(title));
  values.AddValue(U("StartDate"), CxAny(&start, DateTime_GetPropertyType()));
  values.AddValue(U("EndDate"), CxAny(&end, DateTime_GetPropertyType()));
  if (!values.GetValue(U("TimeZoneUid"))) values.AddValue(U("TimeZoneUid"), US("UTC"));
  // EvValues has already translated `more`; this second pass is for the title, dates and zone
  // added by name since then.
  CxEvent::StaticGetClass().TranslatePropertyValues(values);
  auto* event = static_cast<CxEvent*>(pEvents->CreateRecord(values));
  EXPECT_NE(event, nullptr);
  return event;
}

void Calendar::Update(CxEvent* event, std::initializer_list<std::pair<const char*, CxAny>> entries) {
  CxPropertyValueList values = EvValues(entries);
  EXPECT_EQ(pEvents->UpdateProperties(event->aUid, event, values, 1), ktlb::kOk);
}

void Calendar::Remove(CxEvent* event) { EXPECT_EQ(pEvents->RemoveRecord(event->aUid, event), ktlb::kOk); }

}  // namespace cxtest
