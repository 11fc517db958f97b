// The calendar classes: their order of registration, versions, accessor
// layouts (positions, types, flags) and defaults.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calvalues.h"
#include "datamodel/calendarclasses.h"
#include "datamodel/event.h"
#include "datamodel/group.h"
#include "datamodel/itemtemplate.h"
#include "datamodel/participant.h"
#include "datamodel/resource.h"
#include "datamodel/syncmetainfo.h"
#include "datamodel/task.h"
#include "tools/memstream.h"

using namespace caltest;

namespace {

struct ClassVersion {
  const char* name;
  const char* base;  // "" for none
  uint32_t version;  // effective
};

// The fixed order of registration, with effective versions.
const ClassVersion kClasses[] = {
    {"CxPropertySetReference", "", 0},
    {"CxParticipant", "", 3},
    {"CxRecurrence", "", 199805051},
    {"CxTimeModifier", "", 0},
    {"CxTimeZoneInfo", "", 2},
    {"CxAttachment", "", 0},
    {"CxLink", "", 1},
    {"CxReminderAttach", "", 2},
    {"CxReminder", "", 199804215},
    {"CxReference", "", 1},
    {"CxAccessRights", "", 0},
    {"CxResource", "CxContainerObject", 199809304},
    {"CxClientResource", "CxResource", 199809306},
    {"CxGroup", "CxContainerObject", 0},
    {"CxTimeZone", "CxContainerObject", 0},
    {"CxTemplate", "CxContainerObject", 0},
    {"CxScheduleItem", "CxContainerObject", 6},
    {"CxEvent", "CxScheduleItem", 199809309},
    {"CxProtocolEvent", "CxEvent", 199809310},
    {"CxTask", "CxScheduleItem", 199805047},
    {"CxProtocolTask", "CxTask", 199805047},
    {"CxSyncCategoryMapping", "", 0},
    {"CxSyncHHCategory", "", 0},
    {"CxSyncMetaInfo", "", 0},
    {"CxSyncPrefs", "CxSyncMetaInfo", 199805271},
    {"CxSyncPilotInfo", "", 0},
};

CxObjectClassBase& ClassNamed(const char* name) {
  CxPropertyType* t = CxPropertyType::GetPropertyType(U(name));
  EXPECT_NE(t, nullptr) << name;
  EXPECT_EQ(t->GetKind(), CxPropertyType::KindObjectClass) << name;
  return *static_cast<CxObjectClassBase*>(t);
}

}  // namespace

TEST(CalendarClasses, RegisteredByNameWithTheirVersionsAndBases) {
  CxRegisterCalendarClasses();
  for (const ClassVersion& c : kClasses) {
    CxObjectClassBase& cls = ClassNamed(c.name);
    EXPECT_EQ(cls.GetName(), U(c.name));
    EXPECT_EQ(cls.GetVersion(), c.version) << c.name;
    const std::string base = cls.GetBaseClass() ? cls.GetBaseClass()->GetName().toUtf8() : "";
    EXPECT_EQ(base, c.base) << c.name;
  }
  // Compared by address: the name and StaticGetClass have to lead to the same class object.
  EXPECT_EQ(&ClassNamed("CxEvent"), &CxEvent::StaticGetClass());
  EXPECT_TRUE(CxProtocolEvent::StaticGetClass().IsDerivedOf(CxScheduleItem::StaticGetClass()));
  EXPECT_TRUE(CxClientResource::StaticGetClass().IsDerivedOf(CxResource::StaticGetClass()));
}

TEST(CalendarClasses, StartUpRegistersThemInTheFixedOrder) {
  // versions.txt lists the registered classes in registration order.
  const std::filesystem::path dir = std::filesystem::path(CX_BINARY_DIR) / "calendarclasses_test.tmp";
  // DumpVersions takes no path and writes to the current directory, so the test moves into one of
  // its own. The current directory belongs to the whole process and is set back right after the
  // dump.
  std::filesystem::create_directories(dir);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  CxPropertyType::DumpVersions();
  std::filesystem::current_path(before);

  std::ifstream in(dir / "versions.txt");
  std::vector<std::string> listed;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    listed.push_back(line);
  }
  std::filesystem::remove_all(dir);

  // The outer loop walks the file, so ours keeps the file's order; with the loops swapped it would
  // take the table's order and the test could not see a wrong one. The colon in the searched
  // prefix keeps CxReminder from matching CxReminderAttach, and other registered classes are
  // skipped.
  std::vector<std::string> ours;
  for (const std::string& line : listed)
    for (const ClassVersion& c : kClasses)
      if (line.rfind(std::string(c.name) + ": ", 0) == 0) ours.push_back(line);
  std::vector<std::string> expected;
  // A row becomes a line such as CxLink: 1. A class left out of the file or listed twice fails
  // too, since the two lists have to match line for line.
  for (const ClassVersion& c : kClasses) expected.push_back(std::string(c.name) + ": " + std::to_string(c.version));
  EXPECT_EQ(ours, expected);
}

namespace {

// In the type names a leading [] marks a sequence, whose empty default is written [0], and a
// leading ? marks a value that can be unset, written void.
struct Accessor {
  const char* name;
  const char* type;
  uint32_t flags;
  const char* value;  // the default, as Describe writes it
};

struct Layout {
  const char* cls;
  std::vector<Accessor> accessors;
};

// These macros expand to bare comma-separated rows without a trailing comma, so a class's list can
// start with the shared ones. The shared rows thus take the first positions: CxGroup has Uid at 0,
// LastModified at 1 and its own Name at 2.
#define RECORD {"Uid", "UString", 0, "''"}, {"LastModified", "DateTime", 0, "0/0"}
// With the two of RECORD this makes 17 rows, so what a derived class adds starts at position 17.
#define ITEM                                                                                               \
  RECORD, {"Type", "UString", 0, "''"}, {"TimeZoneUid", "UString", 0, "''"}, {"AccessLevel", "UINT16", 4, "2"}, \
      {"OwnerVersion", "UINT32", 0, "0"}, {"Owner", "CxParticipant", 0, "{}"}, {"Title", "UString", 0, "''"},   \
      {"Description", "UString", 0, "''"}, {"Priority", "UINT16", 0, "1"}, {"Archived", "BOOL", 0, "0"},         \
      {"Participants", "[]CxParticipant", 0, "[0]"}, {"Attachments", "[]CxAttachment", 0, "[0]"},               \
      {"Links", "[]CxLink", 0, "[0]"}, {"RelatedObjects", "[]CxPropertySetReference", 0, "[0]"},                \
      {"Categories", "CxSplitUString", 0, "''"}, {"References", "[]CxReference", 0, "[0]"}
// Adds 7 rows at positions 17 to 23, which puts the Method of CxProtocolEvent at 24.
#define EVENT                                                                                              \
  ITEM, {"BusyType", "UINT16", 0, "3"}, {"Recurrences", "[]CxRecurrence", 0, "[0]"},                        \
      {"StartDate", "DateTime", 0, "0/0"}, {"EndDate", "DateTime", 0, "0/0"}, {"DayEvent", "BOOL", 0, "0"}, \
      {"Reminders", "[]CxReminder", 4, "[0]"}, {"Location", "UString", 0, "''"}
// Adds 6 rows at 17 to 22, so the Method of CxProtocolTask sits at 23, not at 24 as for events.
// StartDate is a Date that can be unset here, while an event's is a plain DateTime.
#define TASK                                                                                                  \
  ITEM, {"TaskState", "UINT16", 0, "1"}, {"CompletionPercentage", "UINT16", 0, "0"},                           \
      {"StartDate", "?Date", 0, "void"}, {"DueDate", "?Date", 0, "void"}, {"CompletionDate", "?Date", 0, "void"}, \
      {"CloseDate", "?Date", 0, "void"}
// 21 rows at positions 0 to 20, which puts the AccessMode of CxClientResource at 21. Password is
// the one row in these tables with flags 1.
#define RESOURCE                                                                                                   \
  RECORD, {"Type", "UString", 0, "''"}, {"Name", "UString", 0, "''"}, {"EMail", "UString", 0, "''"},                \
      {"Password", "UString", 1, "''"}, {"Login", "UString", 0, "''"}, {"DefaultRights", "CxAccessRights", 0, "{}"}, \
      {"UserRights", "[]CxAccessRights", 0, "[0]"}, {"Categories", "[]UString", 0, "[0]"},                          \
      {"TimeModifiers", "[]CxTimeModifier", 0, "[0]"}, {"Designates", "[]UString", 0, "[0]"},                       \
      {"IsAdministrator", "BOOL", 0, "1"}, {"IsSuperAdministrator", "BOOL", 0, "0"},                                \
      {"MayRemoveForeignItems", "BOOL", 0, "1"}, {"IsScheduleableResource", "BOOL", 0, "1"},                        \
      {"DefaultAlarmOn", "BOOL", 0, "0"}, {"DefaultReminderDistance", "UINT16", 0, "0"},                            \
      {"DefaultAccessLevel", "UINT16", 0, "2"}, {"ReadAccess", "BOOL", 0, "1"},                                     \
      {"LastServerAlarm", "?DateTime", 0, "void"}
// Does not start with RECORD: Uid is at position 2 here and there is no LastModified.
#define SYNCMETA                                                                               \
  {"RecState", "UINT16", 0, "0"}, {"RecId", "UINT32", 0, "0"}, {"Uid", "UString", 0, "''"}, \
      {"Archived", "BOOL", 0, "0"}

// CxTemplate lists Uid twice, at position 0 from RECORD and at 4 for its own, so rows are told
// apart by position and not by name. CxRecurrence, CxTimeModifier, CxTimeZoneInfo and CxTimeZone
// have no row here, so their layouts are not checked by the test below.
const Layout kLayouts[] = {
    {"CxPropertySetReference",
     {{"URL", "UString", 0, "''"}, {"Uid", "UString", 0, "''"}, {"Container", "UString", 0, "''"},
      {"UserUid", "UString", 0, "''"}}},
    {"CxParticipant",
     {{"UpdateCalendar", "BOOL", 0, "0"}, {"Type", "UString", 0, "''"}, {"Address", "UString", 0, "''"},
      {"Notes", "UString", 0, "''"}, {"Name", "UString", 0, "''"}, {"Role", "UINT16", 0, "1"},
      {"State", "UINT16", 0, "1"}, {"ResourceUid", "?UString", 0, "void"}}},
    {"CxAttachment", {{"MimeType", "UString", 0, "''"}, {"Name", "UString", 0, "''"}, {"ContentUid", "UString", 0, "''"}}},
    {"CxLink", {{"Name", "UString", 0, "''"}, {"URL", "UString", 0, "''"}}},
    {"CxReminderAttach", {{"MimeType", "UString", 0, "''"}, {"Data", "CxByteSequence", 0, "0 bytes"}}},
    {"CxReminder",
     {{"Type", "UINT16", 0, "1"}, {"Offset", "CxDuration", 0, "0 s"}, {"Action", "UString", 0, "''"},
      {"Summary", "UString", 0, "''"}, {"Description", "UString", 0, "''"},
      {"Attachments", "[]CxReminderAttach", 0, "[0]"}}},
    {"CxReference", {{"Type", "UString", 0, "''"}, {"Name", "UString", 0, "''"}, {"URL", "UString", 0, "''"}}},
    {"CxAccessRights",
     {{"MayInvite", "BOOL", 0, "1"}, {"ViewPrivate", "UINT16", 0, "3"}, {"ViewConfidential", "UINT16", 0, "2"},
      {"ViewPublic", "UINT16", 0, "1"}, {"ResourceUid", "UString", 0, "''"}}},
    {"CxResource", {RESOURCE}},
    {"CxClientResource", {RESOURCE, {"AccessMode", "UINT16", 0, "0"}}},
    {"CxGroup", {RECORD, {"Name", "UString", 0, "''"}}},
    {"CxTemplate",
     {RECORD, {"Name", "UString", 0, "''"}, {"ContainerType", "UString", 0, "''"}, {"Uid", "UString", 0, "''"}}},
    {"CxScheduleItem", {ITEM}},
    {"CxEvent", {EVENT}},
    {"CxProtocolEvent", {EVENT, {"Method", "UINT16", 0, "1"}}},
    {"CxTask", {TASK}},
    {"CxProtocolTask", {TASK, {"Method", "UINT16", 0, "1"}}},
    {"CxSyncCategoryMapping", {{"Category", "UString", 0, "''"}, {"Uid", "UINT16", 0, "0"}}},
    {"CxSyncHHCategory", {{"Category", "UString", 0, "''"}, {"Uid", "UINT16", 0, "0"}, {"HHUid", "UINT16", 0, "0"}}},
    {"CxSyncMetaInfo", {SYNCMETA}},
    {"CxSyncPrefs",
     {SYNCMETA, {"SyncEvents", "BOOL", 0, "1"}, {"SyncTasks", "BOOL", 0, "1"}, {"SyncAddressBook", "BOOL", 0, "1"},
      {"DontSyncPrivate", "BOOL", 0, "0"}, {"ServerPathUid", "UString", 0, "''"},
      {"CalendarUid", "UString", 0, "''"}, {"SyncAction", "UINT16", 0, "1"},
      {"TodoCategoryMap", "[]CxSyncCategoryMapping", 0, "[0]"}}},
    {"CxSyncPilotInfo", {{"HHTodoCategories", "[]CxSyncHHCategory", 0, "[0]"}}},
};

}  // namespace

TEST(CalendarClasses, AccessorPositionsTypesFlagsAndDefaults) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.cls);
    CxObjectClassBase& cls = ClassNamed(layout.cls);
    // Has to stop the test on a mismatch: the loop runs to the class's own count and would index
    // past the end of a shorter list of expected rows. Nothing has been created yet, so the early
    // return leaks nothing.
    ASSERT_EQ(cls.GetAccessorCount(), layout.accessors.size());
    EXPECT_EQ(cls.GetStoredCount(), layout.accessors.size());
    // A fresh object, made by the class as loading does.
    void* value = nullptr;
    // Create puts the new object into value, an untyped pointer which the class turns into a
    // CxObject; Delete at the end of the round takes it back.
    cls.Create(nullptr, value);
    const CxObject& fresh = *cls.ObjectFromValue(value);
    for (unsigned short i = 0; i < cls.GetAccessorCount(); ++i) {
      const Accessor& want = layout.accessors[i];
      const CxObjectPropertyAccessor& acc = *cls.GetAccessor(i);
      SCOPED_TRACE(want.name);
      EXPECT_EQ(acc.GetName().toUtf8(), want.name);
      EXPECT_EQ(acc.GetType()->GetName().toUtf8(), want.type);
      EXPECT_EQ(acc.GetFlags(), want.flags);
      CxAny v;
      // Read by position: by name, CxTemplate would give its own Uid for both rows.
      fresh.GetPropertyValue(i, v);
      EXPECT_EQ(Describe(v), want.value);
    }
    cls.Delete(value);
  }
}

TEST(CalendarClasses, SortPropertiesAndNameLookups) {
  // Position 4 is Name, after UpdateCalendar, Type, Address and Notes.
  EXPECT_EQ(CxParticipant::StaticGetClass().GetSortAccessor(), 4);
  for (const char* c : {"CxEvent", "CxTask", "CxResource", "CxSyncPrefs", "CxReminder", "CxTemplate"})
    EXPECT_EQ(ClassNamed(c).GetSortAccessor(), CxNoPosition) << c;

  // The template's own "Uid" hides the record's when reached by name.
  CxTemplate t;
  t.SetPropertyValue(U("Uid"), US("own"));
  EXPECT_EQ(t.aTemplateUid, U("own"));
  EXPECT_TRUE(t.aUid.isEmpty());
  // Position 0 still reaches the record's field, and the read by name below shows that this leaves
  // the template's own value in place.
  t.SetPropertyValue(0, US("record"));
  EXPECT_EQ(t.aUid, U("record"));
  CxAny v;
  t.GetPropertyValue(U("Uid"), v);
  EXPECT_EQ(Describe(v), "'own'");

  // Registration order, not member order, fixes the positions.
  CxSyncCategoryMapping m;
  m.SetPropertyValue(0, US("Work"));
  m.SetPropertyValue(1, U16(7));
  EXPECT_EQ(m.aCategory, U("Work"));
  EXPECT_EQ(m.nUid, 7);
}

namespace {

// Saves `object` in full and as differences against a fresh object, loads
// both forms into fresh objects and answers whether each equals the original.
template <class T>
bool RoundTrips(const T& object) {
  KtMemoryStream full;
  object.Save(full);
  KtMemoryStream diffs;
  // The differences make sense only against the same baseline, so the object that LoadDiffs fills
  // must start out equal to the one given here; both are a default-made T.
  object.SaveDiffs(T(), diffs);
  bool ok = full.good() && diffs.good();
  for (KtMemoryStream* s : {&full, &diffs}) {
    KtMemoryStream in(s->GetData(), s->GetSize(), ktstream::kRead);
    T loaded;
    if (s == &full)
      loaded.Load(in);
    else
      loaded.LoadDiffs(in);
    // The state of the reading stream counts too, so a load that leaves it in error fails even if
    // the object compares equal.
    ok = ok && in.good() && loaded.Equals(object);
  }
  return ok;
}

}  // namespace

TEST(CalendarClasses, FilledObjectsRoundTripTheirStoredForms) {
  // Values are chosen to differ from the defaults, such as nAccessLevel 1 against 2, so that a
  // property lost on the way makes Equals fail.
  CxProtocolEvent event;
  event.aUid = U("1/2/3");
  event.aOwner.aResourceUid.Set(U(".schedule://ann@cal:1/"));
  event.aOwner.nRole = 3;
  event.nAccessLevel = 1;
  // More than 16 bits can hold: cut to a UINT16 it would come back as 4464.
  event.nOwnerVersion = 70000;
  event.aCategories.AddPart(U("Work"));
  event.aParticipants.Append()->aName = U("Bob");
  event.aAttachments.Append()->aContentUid = U("c");
  event.aLinks.Append()->aURL = U("http://x/");
  event.aRelatedObjects.Append()->aContainer = U("Tasks");
  event.aReferences.Append()->aType = U("t");
  event.aStartDate = DateTime(Date(20240229), Time(13300000));
  event.bDayEvent = 1;
  CxReminder* reminder = event.aReminders.Append();
  reminder->nType = 4;
  reminder->aOffset = CxDuration(-600);
  // A zero byte up front would end a C string, and 255 has its top bit set, so the length and the
  // raw bytes must both be kept.
  const unsigned char bytes[] = {0, 1, 255};
  reminder->aAttachments.Append()->aData = CxByteSequence(bytes, 3);
  // Left at its defaults: the element itself must still be stored, or the count would drop from 1
  // to 0.
  event.aRecurrences.Append();
  event.nMethod = 2;
  EXPECT_TRUE(RoundTrips(event));

  CxProtocolTask task;
  // The other three dates stay unset, so both states of an optional value are covered.
  task.aDueDate.Set(Date(20240101));
  task.nCompletionPercentage = 50;
  task.nMethod = 3;
  EXPECT_TRUE(RoundTrips(task));

  CxClientResource resource;
  resource.aPassword = U("$pbkdf2-sha256$i=1$AAAA$AAAA");
  resource.aUserRights.Append()->nViewPrivate = 1;
  resource.aCategories.Append(U("c"));
  resource.aTimeModifiers.Append()->nWeekDay = 5;
  resource.aDesignates.Append(U("d"));
  // The default is 1, so the 0 must be written as a difference and not be taken for an absent
  // value.
  resource.bIsAdministrator = 0;
  resource.aLastServerAlarm.Set(DateTime(Date(20240301), Time(0)));
  resource.nAccessMode = 307;
  EXPECT_TRUE(RoundTrips(resource));

  CxSyncPrefs prefs;
  prefs.nRecId = 4000000000u;
  prefs.bSyncTasks = 0;
  prefs.aTodoCategoryMap.Append()->nUid = 9;
  EXPECT_TRUE(RoundTrips(prefs));
  CxSyncPilotInfo pilot;
  pilot.aHHTodoCategories.Append()->nHHUid = 2;
  EXPECT_TRUE(RoundTrips(pilot));
  CxTemplate tmpl;
  // aUid stays empty: Equals fails if the stored form mixes up the two properties named Uid.
  tmpl.aTemplateUid = U("own");
  EXPECT_TRUE(RoundTrips(tmpl));
}

TEST(CalendarClasses, OlderSyncPrefsCopyWhatMatches) {
  OldObject old(0);
  old.Add("Uid", UString_GetPropertyType()).Add("SyncTasks", BOOL_GetPropertyType());
  old.Add("SyncAction", INT32_GetPropertyType());
  // Differs from the default 1, so a 0 afterwards can only come from the old object.
  const unsigned char no = 0;
  old.Set("Uid", US("u")).Set("SyncTasks", Any(no, BOOL_GetPropertyType())).Set("SyncAction", I32(5));
  CxSyncPrefs prefs;
  prefs.ConvertFromOlderVersion(old.Object());
  EXPECT_EQ(prefs.aUid, U("u"));
  EXPECT_EQ(prefs.bSyncTasks, 0);
  // Still the default 1, not the 5 of the old object, because that one is an INT32 and the current
  // property a UINT16. SyncEvents, which the old object lacks, keeps its default 1 as well.
  EXPECT_EQ(prefs.nSyncAction, 1);
  EXPECT_EQ(prefs.bSyncEvents, 1);
}
