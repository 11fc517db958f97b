// Rights of a session on one owner's events and tasks, per rights level and
// class: what a read shows, the access mode, what a write keeps, creation
// and removal; delivered copies; and that no hidden value reaches a
// condition or a change notification.
#include <gtest/gtest.h>

#include "access/accessmode.h"
#include "access/scheduleitemrestrictor.h"
#include "chainfixture.h"
#include "objectmodel/conditions.h"

namespace chaintest {
namespace {

using namespace cxtest;

// A value held back by the rights layer comes as an entry of void type, not as a missing entry.
// Comparing the type tells it from an empty string or a zero.
bool IsVoid(const CxAny& v) { return v.GetType() == CxVoidPropertyType::GetPropertyType(); }

// What a reader gets: every value, just the busy time, or nothing. The middle one occurs for
// events only.
enum Visible { kAll, kBusy, kNone };

struct RightsCase {
  const char* user;
  // It is applied only to "viewer"; with 0 the owner's default rights hold.
  int grant;  // view rights given to "viewer" for all three levels; 0: none given
  bool task;
  unsigned short level;  // the item's "AccessLevel"
  unsigned short mode;   // expected "AccessMode"
  Visible visible;
  // One flag serves for all three operations, since in these rows a session may do either all of
  // them or none.
  bool writes;  // writes "Title", creates and removes
};

// The access level picks one of the owner's rights, and the right picks what is shown. For
// "admin", a confidential event leads to right 2 and thus to busy time, mode 0x10. A confidential
// task leads to the same right 2, but has no busy time to show, so its mode is 0.
const RightsCase kRightsCases[] = {
    // Full rights: the owner, a designate, a super-administrator.
    {"owner", 0, false, CxLevelPrivate, 0x133, kAll, true},
    {"owner", 0, true, CxLevelConfidential, 0x133, kAll, true},
    {"designate", 0, false, CxLevelPrivate, 0x133, kAll, true},
    {"designate", 0, true, CxLevelPublic, 0x133, kAll, true},
    {"super", 0, false, CxLevelPrivate, 0x133, kAll, true},
    {"super", 0, true, CxLevelPrivate, 0x133, kAll, true},
    // An administrator has only the owner's default rights: public 1,
    // confidential 2, private 3.
    {"admin", 0, false, CxLevelPublic, 0x30, kAll, false},
    {"admin", 0, false, CxLevelConfidential, 0x10, kBusy, false},
    {"admin", 0, false, CxLevelPrivate, 0, kNone, false},
    {"admin", 0, true, CxLevelConfidential, 0, kNone, false},
    {"stranger", 0, false, CxLevelPublic, 0x30, kAll, false},
    {"stranger", 0, true, CxLevelPublic, 0x30, kAll, false},
    // Each view right, granted for every level.
    {"viewer", 1, false, CxLevelPrivate, 0x30, kAll, false},
    {"viewer", 1, true, CxLevelPrivate, 0x30, kAll, false},
    {"viewer", 2, false, CxLevelPrivate, 0x10, kBusy, false},
    {"viewer", 2, true, CxLevelPrivate, 0, kNone, false},
    {"viewer", 3, false, CxLevelPublic, 0, kNone, false},
    {"viewer", 3, true, CxLevelPublic, 0, kNone, false},
    // A right outside 1..3 counts as 3; so does an unknown access level.
    {"viewer", 7, false, CxLevelPublic, 0, kNone, false},
    {"stranger", 0, false, 9, 0, kNone, false},
};

void PrintTo(const RightsCase& c, std::ostream* os) {
  *os << c.user << " grant " << c.grant << (c.task ? " task" : " event") << " level " << c.level;
}

class ItemRightsTest : public ChainTest, public ::testing::WithParamInterface<RightsCase> {
 protected:
  // Both kinds carry the same title, organizer and zone, so the test can share its checks. The
  // zone is UTC so that no conversion plays into the dates.
  CxContainerObject* StoreItem(bool task, unsigned short level) {
    return task ? StoreTask({{"Title", US("Secret")},
                             {"AccessLevel", U16(level)},
                             {"Owner", Organizer(LocalURL("owner"))},
                             {"TimeZoneUid", US("UTC")},
                             {"DueDate", Opt(Dt(20260301))}})
                : StoreEvent({{"Title", US("Secret")},
                              {"AccessLevel", U16(level)},
                              {"Owner", Organizer(LocalURL("owner"))},
                              {"TimeZoneUid", US("UTC")},
                              {"StartDate", DtTm(20260301, 9000000)},
                              {"EndDate", DtTm(20260301, 10000000)}});
  }
};

// Runs the four operations on one item. Removal has to come last because it marks the item that
// the earlier steps read and write.
TEST_P(ItemRightsTest, ReadWriteCreateRemove) {
  const RightsCase& c = GetParam();
  if (c.grant) Grant("viewer", c.grant, c.grant, c.grant);
  auto chain = c.task ? TasksChain(c.user) : EventsChain(c.user);
  CxContainerObject* item = StoreItem(c.task, c.level);
  const char* dated = c.task ? "DueDate" : "StartDate";

  EXPECT_EQ(AccessModeOf(chain->Client(), item), c.mode);
  // "IsOwner" is a computed property; it is in the list to show that computed values are blanked
  // like stored ones.
  auto read = Read(chain->Client(), item, {"Title", dated, "Uid", "AccessLevel", "IsOwner"});
  ASSERT_EQ(read.size(), 5u) << "a blanked value keeps its entry";
  EXPECT_EQ(Describe(read["Title"]), c.visible == kAll ? "'Secret'" : "void");
  EXPECT_EQ(Describe(read["Uid"]), c.visible == kAll ? "'" + Utf8(item->aUid) + "'" : "void");
  EXPECT_EQ(Describe(read["IsOwner"]), c.visible == kAll ? "1" : "void");
  // Unlike the title, the date survives at the busy level, so it is void only where nothing is
  // shown.
  EXPECT_EQ(IsVoid(read[dated]), c.visible == kNone);

  CxPropertyValueList title = Values(chain->Client(), {{"Title", US("Changed")}});
  // A refused write still returns kOk and is dropped silently. Only the title on the record tells
  // whether it went through.
  EXPECT_EQ(chain->Client().UpdateProperties(item->aUid, item, title, 1), ktlb::kOk);
  EXPECT_EQ(Utf8(static_cast<CxScheduleItem*>(item)->aTitle), c.writes ? "Changed" : "Secret");

  CxObjectContainer& container = c.task ? *pTasks : *pEvents;
  const uint32_t before = container.Count();
  CxPropertyValueList fresh = Values(chain->Client(), {{"Title", US("New")}});
  // A refused creation returns null. The count below also makes sure that no record was left
  // behind in the container.
  EXPECT_EQ(chain->Client().CreateRecord(fresh) != nullptr, c.writes);
  EXPECT_EQ(container.Count() - before, c.writes ? 1u : 0u);

  EXPECT_EQ(chain->Client().RemoveRecord(item->aUid, item), ktlb::kOk);
  // Removal sets a mark and leaves the object in place, which is why the pointer can still be read
  // here. The call above returns kOk in either case.
  EXPECT_EQ(item->bRemoved != 0, c.writes);
}

INSTANTIATE_TEST_SUITE_P(Levels, ItemRightsTest, ::testing::ValuesIn(kRightsCases));

class ItemReadTest : public ChainTest {};

// Reads every property and compares the whole set that is not void, so a property that newly leaks
// at this level fails the test just as a missing one does. The title, the location and the time
// zone must all be absent.
TEST_F(ItemReadTest, BusyTimeShowsOnlyTheBusyTimeOfEvents) {
  Grant("viewer", 2, 2, 2);
  auto chain = EventsChain("viewer");
  CxContainerObject* event = StoreEvent({{"Title", US("Dentist")},
                                         {"Location", US("Main St")},
                                         {"BusyType", U16(2)},
                                         {"DayEvent", Bool(1)},
                                         {"StartDate", DtTm(20260301, 9000000)},
                                         {"EndDate", DtTm(20260301, 10000000)},
                                         {"TimeZoneUid", US("UTC")}});
  std::map<std::string, std::string> shown;
  for (const auto& [name, value] : Read(chain->Client(), event))
    if (!IsVoid(value)) shown[name] = Describe(value);
  const std::map<std::string, std::string> expected = {
      {"BusyType", "2"}, {"DayEvent", "1"}, {"Recurrences", "[0]"}, {"StartDate", "20260301/9000000"},
      {"EndDate", "20260301/10000000"}};
  EXPECT_EQ(shown, expected);
}

// The three grants are for public, confidential and private in that order, so the open item falls
// under right 1 and the closed one under 3. Both are read at the rights layer, so no filter above
// it can be what hides the title.
TEST_F(ItemReadTest, PublicInFullPrivateNotAtAll) {
  Grant("viewer", 1, 2, 3);
  auto chain = EventsChain("viewer");
  CxContainerObject* open = StoreEvent({{"Title", US("Open")}, {"AccessLevel", U16(CxLevelPublic)}});
  CxContainerObject* closed = StoreEvent({{"Title", US("Closed")}, {"AccessLevel", U16(CxLevelPrivate)}});
  EXPECT_EQ(Describe(Read(chain->Rights(), open, {"Title"})["Title"]), "'Open'");
  EXPECT_EQ(Describe(Read(chain->Rights(), closed, {"Title"})["Title"]), "void");
  EXPECT_EQ(AccessModeOf(chain->Rights(), open), 0x30);
  EXPECT_EQ(AccessModeOf(chain->Rights(), closed), 0);
}

// A condition or term only ever sees what the read shows: two hidden items
// that differ only in a hidden value answer every condition alike.
TEST_F(ItemReadTest, HiddenValuesCannotBeProbedByConditions) {
  Grant("viewer", 1, 2, 3);
  auto chain = EventsChain("viewer");
  // The values lie on both sides of the arguments used below: "alpha" < "m" < "omega" and 1 < 5 <
  // 9. If a condition saw the real values, the two items would answer differently.
  CxContainerObject* a = StoreEvent({{"Title", US("alpha")}, {"Priority", U16(1)}, {"AccessLevel", U16(1)}});
  CxContainerObject* b = StoreEvent({{"Title", US("omega")}, {"Priority", U16(9)}, {"AccessLevel", U16(1)}});
  // The negated forms matter: an operation that fails on a void value turns true under negation,
  // and that must happen for both items alike.
  const unsigned short ops[] = {CxOpGreater,  CxOpEqual,        CxOpPresent,  CxOpContains, CxOpGreaterEqual,
                                CxOpNegate | CxOpGreater, CxOpNegate | CxOpEqual, CxOpNegate | CxOpGreaterEqual,
                                CxOpNegate | CxOpContains, CxOpTextSearch | CxOpContains};
  for (const char* name : {"Title", "Priority"}) {
    // The conditions run on the values just as the client read them, and the check below first
    // makes sure that these are void.
    const CxAny va = Read(chain->Client(), a, {name})[name];
    const CxAny vb = Read(chain->Client(), b, {name})[name];
    ASSERT_TRUE(IsVoid(va) && IsVoid(vb)) << name;
    // Ten operations with four arguments for each of two properties make 80 comparisons. The last
    // argument is itself void. Only equal answers are required, not a particular answer.
    for (const CxAny& arg : {US("alpha"), US("m"), U16(5), CxAny()})
      for (unsigned short op : ops)
        EXPECT_EQ(va.GetType()->FitsCondition(va.GetValue(), op, arg),
                  vb.GetType()->FitsCondition(vb.GetValue(), op, arg))
            << name << " op " << op;
  }
}

// Delivered copies: items whose organizer is on another server.
struct CopyCase {
  const char* user;
  unsigned short ownerRole;  // 0: the owner is no participant
  // Written to the session user's record, not to the owner's.
  bool mayRemoveForeign;
  unsigned short mode;
};

// The first and fourth rows differ only in the removal flag, and their modes only in 0x100. The
// last digit follows the owner's role: 2 for role 1, 1 for role 2 and 0 without an entry. A
// designate gets the same as the owner. A super-administrator keeps 0x133 without the flag, and a
// stranger gains nothing from having it.
const CopyCase kCopyCases[] = {
    {"owner", 1, true, 0x132},     {"owner", 2, true, 0x131},     {"owner", 0, true, 0x130},
    {"owner", 1, false, 0x032},    {"owner", 2, false, 0x031},    {"designate", 2, false, 0x031},
    {"designate", 1, true, 0x132}, {"super", 2, false, 0x133},    {"stranger", 1, true, 0x030},
};

void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << c.user << " role " << c.ownerRole << (c.mayRemoveForeign ? " may remove" : "");
}

class DeliveredCopyTest : public ChainTest, public ::testing::WithParamInterface<CopyCase> {};

// Checks the mode of a copy whose organizer is on another server, then tries to overwrite and to
// remove it, to show that the mode announced is the one applied.
TEST_P(DeliveredCopyTest, AccessModeFollowsTheOwnersParticipantEntry) {
  const CopyCase& c = GetParam();
  SetUser(c.user, {{"MayRemoveForeignItems", Bool(c.mayRemoveForeign)}});
  auto chain = EventsChain(c.user);
  // Another participant stands first, so the owner's entry has to be found by its address and not
  // by its position.
  const CxAny participants =
      c.ownerRole ? Participants({Participant(URL("bob", "other.example.net"), 2),
                                  Participant(LocalURL("owner"), c.ownerRole)})
                  : Participants({Participant(URL("bob", "other.example.net"), 2)});
  CxContainerObject* copy = StoreEvent({{"Title", US("Meeting")},
                                        {"Owner", Organizer(URL("carol", "other.example.net"))},
                                        {"Participants", participants}});
  EXPECT_EQ(AccessModeOf(chain->Client(), copy), c.mode);
  // A creation under the copy's uid would rewrite it in place: only for a
  // session that writes it whole.
  CxPropertyValueList values = Values(chain->Client(), {{"Uid", US(Utf8(copy->aUid).c_str())}, {"Title", US("Mine")}});
  const bool whole = (c.mode & CxAccessWriteLevelMask) == CxAccessWriteEverything;
  EXPECT_EQ(chain->Client().CreateRecord(values) != nullptr, whole);
  EXPECT_EQ(Utf8(static_cast<CxScheduleItem*>(copy)->aTitle), whole ? "Mine" : "Meeting");
  EXPECT_EQ(chain->Client().RemoveRecord(copy->aUid, copy), ktlb::kOk);
  // The creation above kept the uid and rewrote the record in place at most, so this is still the
  // object that was stored.
  EXPECT_EQ(copy->bRemoved != 0, (c.mode & CxAccessRemovable) != 0);
}

INSTANTIATE_TEST_SUITE_P(Copies, DeliveredCopyTest, ::testing::ValuesIn(kCopyCases));

// One chain stays open throughout, so rights must not be fixed when it is opened. The mode goes
// from 0 to 0x30 with the grant, to 0x133 with the flag, and back to 0x30, not 0, because the
// grant outlives the flag.
TEST_F(ItemReadTest, RightsFollowTheOwnersAndTheUsersRecords) {
  auto chain = EventsChain("viewer");
  CxContainerObject* item = StoreEvent({{"Title", US("T")}, {"AccessLevel", U16(CxLevelPrivate)}});
  EXPECT_EQ(AccessModeOf(chain->Client(), item), 0);
  Grant("viewer", 1, 1, 1);
  EXPECT_EQ(AccessModeOf(chain->Client(), item), 0x30);
  SetUser("viewer", {{"IsSuperAdministrator", Bool(1)}});
  EXPECT_EQ(AccessModeOf(chain->Client(), item), 0x133);
  SetUser("viewer", {{"IsSuperAdministrator", Bool(0)}});
  EXPECT_EQ(AccessModeOf(chain->Client(), item), 0x30) << "a revoked flag takes effect in open chains";
}

}  // namespace
}  // namespace chaintest
