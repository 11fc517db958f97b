// The filters of the "Events" and "Tasks" chains: time-zone conversion of
// date-times, defaults of new items, computed properties, the owner's
// version and categories, and a task's completion values.
#include <gtest/gtest.h>

#include "access/accessmode.h"
#include "access/itemfilters.h"
#include "chainfixture.h"

namespace chaintest {
namespace {

using namespace cxtest;

// The tests work through chain->Client(), the end that a session uses, and look at the record's
// own fields wherever the stored form matters. Comparing the two sides shows what the filters did
// on the way in and on the way out.
class ItemFilterTest : public ChainTest {
 protected:
  // A name other than these two gives null. The case table uses just "UTC" and "Plus2" as session
  // zones; "Gone" and "Nowhere" occur only as uids on items.
  CxTimeZone* Zone(const char* name) {
    if (std::string(name) == "UTC") return pUTC;
    if (std::string(name) == "Plus2") return pPlus2;
    return nullptr;
  }
  static std::string TimeOf(const CxAny& v) { return Describe(v); }
};

// One write of 09:00 and what must come of it. In the time numbers the hour stands before six
// further digits, so 9000000 is 09:00 and 11000000 is 11:00.
struct ZoneCase {
  const char* session;
  const char* stored;   // the item's "TimeZoneUid" before the write; null: a new item
  const char* written;  // a written "TimeZoneUid"; null: none
  uint32_t storedTime;  // "StartDate" time as stored after writing 09:00
  // The uid the item must hold afterwards. A written zone that exists wins over the stored one,
  // and a new item without one takes the session's.
  const char* zoneAfter;
  uint32_t readTime;  // read back in the session zone
};

// Row one: 09:00 in a UTC session becomes 11:00 on an item in Plus2 (9 + 2) and reads back as 9.
// Row two is the reverse, 9 - 2 = 7. When the write also names a zone, that zone is the target and
// not the item's old one, so row five stores 11:00 on an item that was in UTC.
const ZoneCase kZoneCases[] = {
    {"UTC", "Plus2", nullptr, 11000000, "Plus2", 9000000},
    {"Plus2", "UTC", nullptr, 7000000, "UTC", 9000000},
    {"UTC", "UTC", nullptr, 9000000, "UTC", 9000000},
    {"Plus2", "Plus2", nullptr, 9000000, "Plus2", 9000000},
    {"UTC", "UTC", "Plus2", 11000000, "Plus2", 9000000},
    {"UTC", "Plus2", "UTC", 9000000, "UTC", 9000000},
    // A zone that is not there: no conversion, the session zone's uid.
    {"Plus2", "UTC", "Nowhere", 9000000, "Plus2", 9000000},
    {"UTC", "Gone", nullptr, 9000000, "UTC", 9000000},
    // New items.
    {"Plus2", nullptr, nullptr, 9000000, "Plus2", 9000000},
    {"UTC", nullptr, "Plus2", 11000000, "Plus2", 9000000},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ZoneCase. The null pointers of the table are replaced by text because streaming a null char
// pointer is undefined.
void PrintTo(const ZoneCase& c, std::ostream* os) {
  *os << "session " << c.session << ", item " << (c.stored ? c.stored : "new") << ", written "
      << (c.written ? c.written : "-");
}

class ZoneTest : public ItemFilterTest, public ::testing::WithParamInterface<ZoneCase> {};

// Runs one row through either an update of a stored item or a creation, then checks the record
// itself before reading it back. The session zone is set before the write, since the write
// converts from it.
TEST_P(ZoneTest, DateTimesGoFromTheSessionZoneToTheItemsZoneAndBack) {
  const ZoneCase& c = GetParam();
  auto chain = EventsChain("owner");
  chain->layer3->GetFilter().SetTimeZone(Zone(c.session));
  CxPropertyValueList values = Values(chain->Client(), {{"StartDate", DtTm(20260301, 9000000)}});
  if (c.written) values = Values(chain->Client(), {{"StartDate", DtTm(20260301, 9000000)}, {"TimeZoneUid", US(c.written)}});
  CxEvent* event;
  if (c.stored) {
    // The organizer is the session's own user, so the item is no delivered copy and the write is
    // not cut down by the rights of one.
    event = static_cast<CxEvent*>(StoreEvent({{"TimeZoneUid", US(c.stored)}, {"Owner", Organizer(LocalURL("owner"))}}));
    ASSERT_EQ(chain->Client().UpdateProperties(event->aUid, event, values, 1), ktlb::kOk);
  } else {
    event = static_cast<CxEvent*>(chain->Client().CreateRecord(values));
    ASSERT_NE(event, nullptr);
  }
  // Taken straight from the record, in the item's zone. A read through the client would convert it
  // back and hide a wrong stored value.
  EXPECT_EQ(event->aStartDate.GetTime(), c.storedTime);
  // The shift never crosses midnight in this table (07:00 at the earliest, 11:00 at the latest),
  // so the date has to stay.
  EXPECT_EQ(event->aStartDate.GetDate(), 20260301u);
  EXPECT_EQ(Utf8(event->aTimeZoneUid), c.zoneAfter);
  auto read = Read(chain->Client(), event, {"StartDate", "TimeZoneUid"});
  EXPECT_EQ(Describe(read["StartDate"]), "20260301/" + std::to_string(c.readTime));
  EXPECT_EQ(Describe(read["TimeZoneUid"]), std::string("'") + c.zoneAfter + "'");
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneTest, ::testing::ValuesIn(kZoneCases));

// No session zone is set at first, and reads then come out in UTC: 01:00 on 1 March in Plus2 is
// 23:00 on 28 February, so the date moves too.
TEST_F(ItemFilterTest, ReadsConvertIntoTheSessionZone) {
  auto chain = EventsChain("owner");
  CxContainerObject* inPlus2 = StoreEvent({{"TimeZoneUid", US("Plus2")}, {"StartDate", DtTm(20260301, 1000000)}});
  CxContainerObject* lost = StoreEvent({{"TimeZoneUid", US("Gone")}, {"StartDate", DtTm(20260301, 1000000)}});
  EXPECT_EQ(Describe(Read(chain->Client(), inPlus2, {"StartDate"})["StartDate"]), "20260228/23000000");
  // Changing the zone of an open chain must show in the next read. The item in Plus2 now reads
  // unchanged, while the one with an unknown zone is taken as UTC: 01:00 + 2 = 03:00.
  chain->layer3->GetFilter().SetTimeZone(pPlus2);
  EXPECT_EQ(Describe(Read(chain->Client(), inPlus2, {"StartDate"})["StartDate"]), "20260301/1000000");
  EXPECT_EQ(Describe(Read(chain->Client(), lost, {"StartDate"})["StartDate"]), "20260301/3000000")
      << "an item whose zone is not found reads as UTC";
  EXPECT_EQ(Describe(Read(chain->Rights(), inPlus2, {"StartDate"})["StartDate"]), "20260301/1000000")
      << "the rights layer does not convert";
}

// Month 13, day 99 is replaced when it is written. The time goes with the date: 09:00 is not kept
// but becomes 0.
TEST_F(ItemFilterTest, InvalidDatesBecomeTheEpoch) {
  auto chain = EventsChain("owner");
  CxPropertyValueList values = Values(chain->Client(), {{"StartDate", DtTm(20261399, 9000000)}});
  CxEvent* event = static_cast<CxEvent*>(chain->Client().CreateRecord(values));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->aStartDate.GetDate(), 19700101u);
  EXPECT_EQ(event->aStartDate.GetTime(), 0u);
  // Here the bad date is already in the item, so it is the read that has to replace it.
  CxContainerObject* stored = StoreEvent({{"EndDate", DtTm(0, 5000000)}});
  EXPECT_EQ(Describe(Read(chain->Client(), stored, {"EndDate"})["EndDate"]), "19700101/0");
}

// The session user is a designate, which tells the two sources apart: access level, organizer and
// reminder come from the owner's record, the time zone from the session.
TEST_F(ItemFilterTest, NewEventsGetTheOwnersDefaults) {
  SetUser("owner", {{"DefaultAlarmOn", Bool(1)}, {"DefaultReminderDistance", U16(15)}, {"DefaultAccessLevel", U16(3)}});
  auto chain = EventsChain("designate");
  chain->layer3->GetFilter().SetTimeZone(pPlus2);
  CxPropertyValueList values = Values(chain->Client(), {{"Title", US("Lunch")}});
  CxEvent* event = static_cast<CxEvent*>(chain->Client().CreateRecord(values));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(Utf8(event->aTimeZoneUid), "Plus2");
  EXPECT_EQ(event->nAccessLevel, 3);
  EXPECT_EQ(Utf8(event->aOwner.aName), "Olga Owner");
  EXPECT_EQ(Utf8(event->aOwner.aAddress), "olga@example.org");
  EXPECT_EQ(event->aOwner.nRole, CxRoleOrganizer);
  EXPECT_EQ(event->aOwner.nState, 1);
  EXPECT_FALSE(event->aOwner.bUpdateCalendar);
  ASSERT_TRUE(event->aOwner.aResourceUid.HasValue());
  EXPECT_EQ(*event->aOwner.aResourceUid.Get(), LocalURL("owner"));
  ASSERT_EQ(event->aReminders.Count(), 1);
  EXPECT_EQ(event->aReminders.GetObject(0)->nType, 1);
  // The distance of 15 is in minutes and the offset in seconds before the start: -(15 * 60) =
  // -900.
  EXPECT_EQ(event->aReminders.GetObject(0)->aOffset.GetSeconds(), -900);

  // What the write names stays; tasks get no reminder.
  values = Values(chain->Client(), {{"AccessLevel", U16(1)},
                                    {"Owner", Organizer(URL("carol", "other.example.net"))},
                                    {"Reminders", CxAny(CxReminder::StaticGetClass().GetListPropertyType())}});
  // The written reminder list is empty, yet it counts as named. No default reminder may be added,
  // although the owner's alarm default is still on.
  event = static_cast<CxEvent*>(chain->Client().CreateRecord(values));
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->nAccessLevel, 1);
  EXPECT_EQ(*event->aOwner.aResourceUid.Get(), URL("carol", "other.example.net"));
  EXPECT_EQ(event->aReminders.Count(), 0);
  // This chain has had no session zone set, so its new task gets "UTC" and not the "Plus2" of the
  // events chain.
  auto tasks = TasksChain("owner");
  values = Values(tasks->Client(), {{"Title", US("Report")}});
  CxTask* task = static_cast<CxTask*>(tasks->Client().CreateRecord(values));
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->nAccessLevel, 3);
  EXPECT_EQ(Utf8(task->aTimeZoneUid), "UTC");

  // An existing item keeps what it has.
  values = Values(chain->Client(), {{"Title", US("Lunch!")}});
  // This is the second event, created with level 1. The owner's default is 3, so a default wrongly
  // filled in by an update would show.
  CxEvent* first = static_cast<CxEvent*>(pEvents->GetObject(event->aUid));
  chain->Client().UpdateProperties(first->aUid, first, values, 1);
  EXPECT_EQ(first->nAccessLevel, 1);
}

// Calls the static helper directly, without a chain: 90 minutes give -(90 * 60) = -5400 seconds.
// The reminder is filled beforehand to show that the action is cleared while the summary is left
// alone.
TEST_F(ItemFilterTest, DefaultReminderOfAResource) {
  CxResource resource;
  resource.nDefaultReminderDistance = 90;
  CxReminder reminder;
  reminder.aAction = U("beep");
  reminder.aSummary = U("kept");
  CxEventFilter::GetDefaultReminder(reminder, resource);
  EXPECT_EQ(reminder.nType, 1);
  EXPECT_EQ(reminder.aOffset.GetSeconds(), -5400);
  EXPECT_EQ(Utf8(reminder.aAction), "");
  EXPECT_EQ(Utf8(reminder.aSummary), "kept");
}

// The three flags are worked out from the item's organizer and participants; they are not stored.
// They have to appear in a read that names them and in change notifications, but not in a read of
// all properties.
TEST_F(ItemFilterTest, ComputedPropertiesOfItems) {
  auto chain = EventsChain("owner");
  CxContainerObject* own = StoreEvent({{"Owner", Organizer(LocalURL("owner"))},
                                       {"Participants", Participants({Participant(LocalURL("owner"), 1)})}});
  CxContainerObject* copy = StoreEvent({{"Owner", Organizer(URL("carol", "other.example.net"))},
                                        {"Participants", Participants({Participant(URL("owner", "alias.example.org"), 2)})}});
  CxContainerObject* none = StoreEvent({{"Owner", Organizer(URL("carol", "other.example.net"))}});
  // Joins the flags in the order Participating, IsOwner, IsResponsible, so "100" means
  // participating only.
  auto flags = [&](CxContainerObject* item) {
    auto read = Read(chain->Client(), item, {"Participating", "IsOwner", "IsResponsible"});
    return Describe(read["Participating"]) + Describe(read["IsOwner"]) + Describe(read["IsResponsible"]);
  };
  EXPECT_EQ(flags(own), "111");
  EXPECT_EQ(flags(copy), "100") << "the owner's entry names this server by its other name";
  EXPECT_EQ(flags(none), "000");
  auto all = Read(chain->Client(), own);
  EXPECT_EQ(all.count("Participating") + all.count("IsOwner") + all.count("IsResponsible"), 0u);
  auto only = Read(chain->Client(), own, {"IsOwner"});
  EXPECT_EQ(only.size(), 1u) << "asking only for a computed property reads nothing else";

  Heard heard;
  chain->Client().AddModifiedListener(&heard);
  CxPropertyValueList values = Values(chain->Client(), {{"Title", US("x")}});
  chain->Client().UpdateProperties(own->aUid, own, values, 1);
  // The listener is a local declared after the chain, so it goes first. It must be off the chain's
  // list before then, or a later change would call a dead object.
  chain->Client().RemoveModifiedListener(&heard);
  ASSERT_EQ(heard.changes.size(), 1u);
  // The write named only the title, so the flags must have been added for the listener. A missing
  // entry makes at() throw, which fails the test.
  const auto& n = heard.changes[0].newValues;
  EXPECT_EQ(Describe(n.at("Participating")) + Describe(n.at("IsOwner")) + Describe(n.at("IsResponsible")), "111");
}

TEST_F(ItemFilterTest, ComputedPropertiesAreNeverWritten) {
  auto chain = EventsChain("owner");
  CxContainerObject* item = StoreEvent({{"Title", US("a")}, {"Owner", Organizer(LocalURL("owner"))}});
  // The list mixes values that have to be dropped with one real change, the title. The written
  // IsOwner contradicts the item's true state, as the session user is its organizer.
  CxPropertyValueList values = Values(
      chain->Client(),
      {{"Participating", Bool(1)}, {"IsOwner", Bool(0)}, {"IsResponsible", Bool(1)}, {"AccessMode", U16(0)}, {"Title", US("b")}});
  EXPECT_EQ(chain->Client().UpdateProperties(item->aUid, item, values, 1), ktlb::kOk);
  EXPECT_EQ(Utf8(static_cast<CxEvent*>(item)->aTitle), "b");
  // What reaches the record is a property of its class, or untranslated
  // ("AccessMode" keeps 65535 and is ignored).
  for (unsigned short i = 0; i < values.Count(); ++i) {
    // This is the list that was passed to the update, so it shows what the layers did to it in
    // place. A handle at or beyond the accessor count would have no accessor in the record's
    // class.
    const CxPropertyValue& v = *values.GetObject(i);
    if (v.aPropertyName == U("AccessMode"))
      EXPECT_EQ(v.nHandle, CxNoPosition);
    else
      EXPECT_LT(v.nHandle, CxEvent::StaticGetClass().GetAccessorCount()) << Utf8(v.aPropertyName) << " reached the record";
  }
}

// The version counts writes made for the organizer. Two updates take the own item to 2, and the 40
// that each of them names is ignored.
TEST_F(ItemFilterTest, OwnerVersionCountsTheOrganizersWrites) {
  auto chain = EventsChain("owner");
  CxScheduleItem* own = static_cast<CxScheduleItem*>(StoreEvent({{"Owner", Organizer(LocalURL("owner"))}}));
  CxScheduleItem* copy = static_cast<CxScheduleItem*>(
      StoreEvent({{"Owner", Organizer(URL("carol", "other.example.net"))}, {"OwnerVersion", U32(7)}}));
  for (int i = 0; i < 2; ++i) {
    CxPropertyValueList values = Values(chain->Client(), {{"Title", US(i ? "b" : "a")}, {"OwnerVersion", U32(40)}});
    chain->Client().UpdateProperties(own->aUid, own, values, 1);
  }
  EXPECT_EQ(own->nOwnerVersion, 2u);
  // The organizer of this item is on another server, so a local write must leave the version at
  // the 7 it came with.
  CxPropertyValueList values = Values(chain->Client(), {{"AccessLevel", U16(1)}});
  chain->Client().UpdateProperties(copy->aUid, copy, values, 1);
  EXPECT_EQ(copy->nOwnerVersion, 7u);
}

// The new names go to the owner's record although a designate writes. Of "A, B" only A is new
// there; it is appended and the old order stays, so B, C becomes B, C, A with no second B.
TEST_F(ItemFilterTest, WrittenCategoriesJoinTheOwnersList) {
  CxPropertyList<OUString> categories;
  categories.Append(U("B"));
  categories.Append(U("C"));
  SetUser("owner", {{"Categories", CxAny(&categories, UString_GetPropertyType()->GetListPropertyType())}});
  auto chain = EventsChain("designate");
  CxPropertyValueList values = Values(chain->Client(), {{"Categories", Split("A, B")}});
  CxScheduleItem* item = static_cast<CxScheduleItem*>(chain->Client().CreateRecord(values));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Utf8(item->aCategories.GetText()), "A, B");
  const CxResource& owner = *static_cast<CxResource*>(pResources->GetObject(U("owner")));
  // An ASSERT, because the lines below index all three entries.
  ASSERT_EQ(owner.aCategories.Count(), 3);
  EXPECT_EQ(Utf8(*owner.aCategories.GetObject(0)) + Utf8(*owner.aCategories.GetObject(1)) +
                Utf8(*owner.aCategories.GetObject(2)),
            "BCA");
}

// A completion date overrides the stored 40 and 2 with 100 and 3, but only when the read names
// those properties. The record itself is not changed, as the full read shows.
TEST_F(ItemFilterTest, CompletedTasksReadAsDone) {
  auto chain = TasksChain("owner");
  CxContainerObject* done = StoreTask({{"CompletionDate", Opt(Dt(20260301))},
                                       {"CompletionPercentage", U16(40)},
                                       {"TaskState", U16(2)}});
  // The date is not among the names asked for, so the filter has to look it up by itself.
  auto read = Read(chain->Client(), done, {"CompletionPercentage", "TaskState"});
  EXPECT_EQ(Describe(read["CompletionPercentage"]) + "/" + Describe(read["TaskState"]), "100/3");
  read = Read(chain->Client(), done);
  EXPECT_EQ(Describe(read["CompletionPercentage"]) + "/" + Describe(read["TaskState"]), "40/2")
      << "all properties: as stored";
  // Asking for the date must not bring in values that the caller did not name.
  read = Read(chain->Client(), done, {"CompletionDate", "Title"});
  EXPECT_EQ(read.count("CompletionPercentage") + read.count("TaskState"), 0u);

  CxContainerObject* open =
      StoreTask({{"CompletionPercentage", U16(40)}, {"TaskState", U16(2)}, {"Owner", Organizer(LocalURL("owner"))}});
  Heard heard;
  chain->Client().AddModifiedListener(&heard);
  CxPropertyValueList values = Values(chain->Client(), {{"CompletionDate", Opt(Dt(20260302))}});
  chain->Client().UpdateProperties(open->aUid, open, values, 1);
  chain->Client().RemoveModifiedListener(&heard);
  ASSERT_EQ(heard.changes.size(), 1u);
  // The write sets only the completion date. Listeners still have to hear of the percentage and
  // the state, since for a reader both change with it.
  const auto& n = heard.changes[0].newValues;
  EXPECT_EQ(Describe(n.at("CompletionPercentage")) + "/" + Describe(n.at("TaskState")), "100/3");
}

}  // namespace
}  // namespace chaintest
