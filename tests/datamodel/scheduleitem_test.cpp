// Scheduled items: upgrades of older events, tasks and their protocol forms,
// the owner's uid, the public property names and the owning item list.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calvalues.h"
#include "datamodel/event.h"
#include "datamodel/task.h"
#include "fakeservicelink.h"
#include "objectmodel/requestvalues.h"

using namespace caltest;

namespace {

// Three values in braces are enough because recurrencies defaults to false. A null text leaves the
// property out of the layout: a task of version 1 then keeps role 1, while a stored OwnerUid gives
// role 3.
struct Old {
  uint32_t version;
  const char* ownerUid;   // null: the layout has none
  const char* ownerName;  // null: the layout has none
  bool recurrencies = false;
};

// Stores `old` as a layout with the former owner properties and converts it
// into a new item.
void Convert(CxScheduleItem& item, const Old& o) {
  OldObject old(o.version);
  old.Add("Title", UString_GetPropertyType());
  if (o.ownerUid) old.Add("OwnerUid", UString_GetPropertyType());
  if (o.ownerName) old.Add("OwnerName", UString_GetPropertyType());
  if (o.recurrencies) old.Add("Recurrencies", CxRecurrence::StaticGetClass().GetListPropertyType());
  old.Set("Title", US("T"));
  if (o.ownerUid) old.Set("OwnerUid", US(o.ownerUid));
  if (o.ownerName) old.Set("OwnerName", US(o.ownerName));
  // One entry is created inside the old object's own list, so a renamed list shows up later as a
  // count of 1 and a dropped one as 0.
  if (o.recurrencies) static_cast<CxList*>(old.Object().GetPtr(U("Recurrencies")))->CreateObject_void(0);
  item.ConvertFromOlderVersion(old.Object());
  EXPECT_EQ(item.aTitle, U("T"));
}

// Joins three owner fields so that one comparison covers them. A uid without a value prints as
// "void", which keeps it apart from one that is set but empty.
std::string Owner(const CxScheduleItem& item) {
  const CxParticipant& o = item.aOwner;
  return (o.aResourceUid.HasValue() ? o.aResourceUid.Get()->toUtf8() : "void") + " role " +
         std::to_string(o.nRole) + " '" + o.aName.toUtf8() + "'";
}

class ItemUpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    link_.resources["r1"] = {".schedule://ann@cal:1234/", "Ann"};
    link_.resources[""] = {".schedule://@cal:1234/", "Internal"};
  }
  FakeServiceLink link_;
};

}  // namespace

// The versions sit on both sides of a limit: a task converts at 199805046 and no longer at
// 199805047, a plain event at 199809306 and no longer at 199809307. Past the limit OwnerUid is
// ignored, so the owner has role 1 and no uid.
TEST_F(ItemUpgradeTest, OwnerConversionByClassAndStoredVersion) {
  const std::string converted = ".schedule://ann@cal:1234/ role 3 'Ann'";
  const std::string copied = "void role 1 ''";
  struct Case {
    std::unique_ptr<CxScheduleItem> item;
    uint32_t version;
    std::string owner;
  };
  Case cases[] = {
      {std::make_unique<CxTask>(), 199805046, converted},
      {std::make_unique<CxTask>(), 199805047, copied},
      {std::make_unique<CxProtocolTask>(), 199805046, converted},
      {std::make_unique<CxProtocolTask>(), 199805047, copied},
      {std::make_unique<CxEvent>(), 199809306, converted},
      {std::make_unique<CxEvent>(), 199809307, copied},
      {std::make_unique<CxProtocolEvent>(), 0, converted},
      {std::make_unique<CxProtocolEvent>(), 199809309, copied},
      // Items of neither kind never convert their owner.
      {std::make_unique<CxScheduleItem>(), 0, copied},
  };
  for (Case& c : cases) {
    // No OwnerName is stored, so the name 'Ann' can come only from the resource found for "r1".
    Convert(*c.item, {c.version, "r1", nullptr});
    EXPECT_EQ(Owner(*c.item), c.owner) << c.item->GetClass().GetName().toUtf8() << " " << c.version;
  }
}

// A stored OwnerName wins over the resource's name, and role 3 depends on a stored OwnerUid, not
// on a successful lookup.
TEST_F(ItemUpgradeTest, OwnerFromUidAndName) {
  struct Case {
    const char* uid;
    const char* name;
    std::string owner;
  } cases[] = {
      {"r1", nullptr, ".schedule://ann@cal:1234/ role 3 'Ann'"},
      {"r1", "Bob", ".schedule://ann@cal:1234/ role 3 'Bob'"},
      // No resource of that uid: the role is still the organizer's.
      {"r9", nullptr, "void role 3 ''"},
      {"r9", "Bob", "void role 3 'Bob'"},
      // Without an old uid the name comes from the resource of the empty uid.
      {nullptr, nullptr, "void role 1 'Internal'"},
      {nullptr, "Bob", "void role 1 'Bob'"},
  };
  for (const Case& c : cases) {
    CxTask task;
    Convert(task, {1, c.uid, c.name});
    EXPECT_EQ(Owner(task), c.owner) << (c.uid ? c.uid : "-") << " " << (c.name ? c.name : "-");
  }

  // An old value of another type counts as missing.
  OldObject old(1);
  old.Add("OwnerUid", INT32_GetPropertyType()).Set("OwnerUid", I32(5));
  CxTask task;
  // Role 2 is neither the initial 1 nor the converted 3, so finding it unchanged proves that an
  // unusable OwnerUid leaves the role alone.
  task.aOwner.nRole = 2;
  task.ConvertFromOlderVersion(old.Object());
  EXPECT_EQ(Owner(task), "void role 2 'Internal'");
}

TEST_F(ItemUpgradeTest, AnOwnerWithAUidKeepsItWhenNoResourceMatches) {
  OldObject old(1);
  old.Add("OwnerUid", UString_GetPropertyType()).Add("Owner", &CxParticipant::StaticGetClass());
  old.Set("OwnerUid", US("r9"));
  // The nested owner has a uid before the upgrade. The failed lookup of "r9" must not clear it,
  // while the role still becomes 3.
  static_cast<CxParticipant*>(old.Object().GetSubObject(U("Owner")))->aResourceUid.Set(U(".schedule://x@h/"));
  CxEvent event;
  event.ConvertFromOlderVersion(old.Object());
  EXPECT_EQ(Owner(event), ".schedule://x@h/ role 3 ''");
}

// Two limits apply to events: the owner converts up to 199809306, while Recurrencies is renamed to
// Recurrences up to 199809308. The two versions 199809307 and 199809308 therefore rename without
// converting the owner.
TEST_F(ItemUpgradeTest, EventsRenameTheirFormerRecurrences) {
  struct Case {
    uint32_t version;
    bool owner, renamed;
  } cases[] = {{199809306, true, true}, {199809307, false, true}, {199809308, false, true}, {199809309, false, false}};
  for (const Case& c : cases) {
    CxEvent event;
    Convert(event, {c.version, "r1", nullptr, true});
    EXPECT_EQ(event.aOwner.nRole == 3, c.owner) << c.version;
    EXPECT_EQ(event.aRecurrences.Count(), c.renamed ? 1 : 0) << c.version;
  }
  // A layout without them keeps the recurrences that the copy brought.
  OldObject old(199809308);
  old.Add("Recurrences", CxRecurrence::StaticGetClass().GetListPropertyType());
  static_cast<CxList*>(old.Object().GetPtr(U("Recurrences")))->CreateObject_void(0);
  CxEvent event;
  event.ConvertFromOlderVersion(old.Object());
  EXPECT_EQ(event.aRecurrences.Count(), 1);
}

TEST(ItemUpgrade, WithoutTheServiceOnlyTheStoredTextsApply) {
  // The link outlives this test, so the former one is kept and put back at the end. The checks in
  // between are EXPECT, so a failed one still reaches that line.
  ICxCalendarServiceLink* before = CxSetCalendarServiceLink(nullptr);
  CxTask task;
  Convert(task, {1, "r1", "Bob"});
  EXPECT_EQ(Owner(task), "void role 3 'Bob'");
  CxTask unnamed;
  Convert(unnamed, {1, "r1", nullptr});
  EXPECT_EQ(Owner(unnamed), "void role 3 ''");
  CxSetCalendarServiceLink(before);
}

TEST(ScheduleItem, OwnerUid) {
  CxEvent event;
  EXPECT_TRUE(event.GetOwnerUid().isEmpty());
  event.aOwner.aResourceUid.Set(U(".schedule://ann@cal/"));
  EXPECT_EQ(event.GetOwnerUid(), U(".schedule://ann@cal/"));
}

namespace {

// GetPublicPropertyNames appends to the caller's list, so the result also holds entries that were
// there before the call. Each text is the handle, a blank and the name.
std::vector<std::string> PublicNames(const CxScheduleItem& item, CxPropertyNameList& names) {
  item.GetPublicPropertyNames(names);
  std::vector<std::string> out;
  for (unsigned short i = 0; i < names.Count(); ++i)
    out.push_back(std::to_string(names.GetObject(i)->nHandle) + " " + names.GetObject(i)->aPropertyName.toUtf8());
  return out;
}

}  // namespace

TEST(ScheduleItem, PublicPropertyNamesLeaveOutRestrictedMembers) {
  CxPropertyNameList names;
  // Shows that the list is extended, not replaced. The handle is not set here and reads 65535;
  // this entry is one of the 23, which leaves 22 for the event.
  names.Append()->aPropertyName = U("Before");
  const std::vector<std::string> event = PublicNames(CxEvent(), names);
  ASSERT_EQ(event.size(), 23u);
  EXPECT_EQ(event[0], "65535 Before");
  EXPECT_EQ(event[1], "23 Location");
  EXPECT_EQ(event[2], "21 DayEvent");
  EXPECT_EQ(event[22], "0 Uid");
  for (const std::string& n : event) {
    EXPECT_EQ(n.find("Reminders"), std::string::npos);
    EXPECT_EQ(n.find("AccessLevel"), std::string::npos);
  }

  CxPropertyNameList taskNames;
  const std::vector<std::string> task = PublicNames(CxTask(), taskNames);
  ASSERT_EQ(task.size(), 22u);
  EXPECT_EQ(task[0], "22 CloseDate");
  // Index 0 has handle 22 and index 17 has 22 - 17 = 5, but index 18 has 3: handle 4 is left out.
  EXPECT_EQ(task[17], "5 OwnerVersion");
  EXPECT_EQ(task[18], "3 TimeZoneUid");

  CxPropertyNameList protocolNames;
  const std::vector<std::string> protocol = PublicNames(CxProtocolEvent(), protocolNames);
  ASSERT_EQ(protocol.size(), 23u);
  EXPECT_EQ(protocol[0], "24 Method");
}

TEST(ScheduleItemList, DeleteAndDestroyOwnsTheItems) {
  CxScheduleItemList list;
  for (const char* title : {"a", "b", "c", "d"}) {
    CxScheduleItem* item = new CxTask;
    item->aTitle = U(title);
    ASSERT_TRUE(list.Append(item));
  }
  list.Append(new CxEvent);
  // A count of 0 removes nothing, so all five items remain. The next call takes two items from
  // position 1, "b" and "c", and "d" moves up to position 1.
  list.DeleteAndDestroy(1, 0);
  EXPECT_EQ(list.Count(), 5);
  list.DeleteAndDestroy(1, 2);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetObject(0)->aTitle, U("a"));
  EXPECT_EQ(list.GetObject(1)->aTitle, U("d"));
  EXPECT_EQ(&list.GetObject(2)->GetClass(), &CxEvent::StaticGetClass());
}
