// Rights on the shared containers: resources (per reader and writer:
// administrator, super-administrator, the record's own user, a designate,
// anyone else), time zones and the busy-range view of an owner's events.
#include <gtest/gtest.h>

#include <set>

#include "access/accessmode.h"
#include "chainfixture.h"
#include "datamodel/passwordhash.h"

namespace chaintest {
namespace {

using namespace cxtest;

// Checks what different accounts may read, write, create and remove through the access chains laid
// over the shared containers. A test opens a chain for an account, acts through its Rights() or
// Client(), and then looks at the record in the container directly. That second look matters
// because a refused update or removal can still return kOk, so the return code alone proves
// nothing. The accounts used here are expected to exist from the base fixture. Chains opened
// within one test work on the same records, so an earlier step changes what a later one finds.
CxAny Mask() {
  const OUString mask = CxPasswordMask();
  return CxAny(&mask, UString_GetPropertyType());
}

// Adds direct access to the stored records beside the chains, so that a test can compare what a
// reader gets with what is really held.
class ResourceRightsTest : public ChainTest {
 protected:
  // The lookup is dereferenced without a null check, so the uid must exist. A record marked
  // removed is still found, which the removal tests need to read bRemoved.
  CxResource& User(const char* uid) { return *static_cast<CxResource*>(pResources->GetObject(U(uid))); }
  // The names whose values a reader sees with content (not blanked).
  std::set<std::string> Shown(const char* reader, const char* record) {
    auto chain = ResourcesChain(reader);
    std::set<std::string> shown;
    // Read without names asks for the full property set, in which a hidden value may arrive as a
    // void entry. The entries are therefore judged by content and not by their presence.
    for (const auto& [name, value] : Read(chain->Rights(), &User(record)))
      if (Describe(value) != "void") shown.insert(name);
    return shown;
  }
};

TEST_F(ResourceRightsTest, WhatEachReaderSees) {
  // Shown drops void values, so properties that may be void need content first; otherwise the
  // owner's set could not reach the accessor count.
  SetUser("owner", {{"Password", US("$pbkdf2-sha256$i=1000$c2FsdA$aGFzaA")},
                    {"LastServerAlarm", Opt(DtTm(20260101, 0))}});
  const std::set<std::string> all = Shown("owner", "owner");
  // The expected size follows the class, so a property added to the resource must also be given
  // content above before this holds again.
  EXPECT_EQ(all.size(), CxResource::StaticGetClass().GetAccessorCount()) << "own record: everything";
  EXPECT_EQ(Shown("admin", "owner"), all);
  EXPECT_EQ(Shown("super", "owner"), all);
  const std::set<std::string> publicPart = {"Login", "IsScheduleableResource", "Name", "Uid", "ReadAccess",
                                            "EMail", "Password", "TimeModifiers"};
  EXPECT_EQ(Shown("stranger", "owner"), publicPart) << "the password shows as the mask only";

  // Turning ReadAccess off costs the stranger just TimeModifiers: the eight public names become
  // seven.
  SetUser("owner", {{"ReadAccess", Bool(0)}});
  std::set<std::string> withoutTimes = publicPart;
  withoutTimes.erase("TimeModifiers");
  EXPECT_EQ(Shown("stranger", "owner"), withoutTimes);
  EXPECT_EQ(Shown("designate", "owner"), publicPart) << "a designate still sees the working times";

  // Even the record's own user and an administrator get the mask and not the stored hash, so
  // "Password" in the sets above tells nothing about the hash.
  for (const char* reader : {"owner", "admin", "stranger"}) {
    auto chain = ResourcesChain(reader);
    EXPECT_EQ(Read(chain->Rights(), &User("owner"), {"Password"})["Password"], Mask())
        << reader;
  }
}

// Both chains stay open while the accounts beneath them change, which shows whether rights are
// worked out per call or frozen when the chain is made.
TEST_F(ResourceRightsTest, AccessModes) {
  auto stranger = ResourcesChain("stranger");
  auto admin = ResourcesChain("admin");
  EXPECT_EQ(AccessModeOf(stranger->Rights(), &User("owner")), CxAccessModeReadOnly);
  EXPECT_EQ(AccessModeOf(stranger->Rights(), &User("stranger")), CxAccessModeFull);
  EXPECT_EQ(AccessModeOf(admin->Rights(), &User("owner")), CxAccessModeFull);
  // The flags follow the user's record at once, in open chains too.
  SetUser("stranger", {{"IsAdministrator", Bool(1)}});
  // The same call gave read-only a few lines above; a chain that had remembered the flag from its
  // opening would still do so.
  EXPECT_EQ(AccessModeOf(stranger->Rights(), &User("owner")), CxAccessModeFull);
  // Removes the account at the container, past any rights check. It was an administrator a moment
  // ago, yet the open chain must now fall back to read-only.
  pResources->RemoveRecord(U("stranger"), &User("stranger"));
  EXPECT_EQ(AccessModeOf(stranger->Rights(), &User("owner")), CxAccessModeReadOnly) << "a removed account has no rights";
}

// One attempted write: writer acts on the property name of target, and kept tells whether the new
// value must be found in the record afterwards.
struct WriteCase {
  const char* writer;
  const char* target;
  const char* name;
  // A function instead of a value, so that the CxAny is built while the test runs and not during
  // static initialisation. Null selects the list of uids that the test builds itself.
  CxAny (*value)();
  bool kept;
};

CxAny Text() { return US("Written"); }
CxAny True() { return Bool(1); }
// Works as a change only if the stranger starts out with MayRemoveForeignItems set, because the
// test insists that the written value differs from the old one.
CxAny False() { return Bool(0); }
CxAny TakenLogin() { return US("participant"); }
// Must not be the login of an account in the fixture, or the row that expects this write to be
// kept would fail.
CxAny FreeLogin() { return US("fresh"); }
CxAny OtherUid() { return US("owner"); }

// The rows pin a ranking. Users edit their own record but not its privilege flags; an
// administrator may grant IsAdministrator but neither grant IsSuperAdministrator nor alter a
// super-administrator; a super-administrator may do both. A login that is taken is refused even to
// the super-administrator.
const WriteCase kWriteCases[] = {
    {"stranger", "stranger", "Name", &Text, true},
    {"stranger", "stranger", "Password", &Text, true},
    {"stranger", "stranger", "IsAdministrator", &True, false},
    {"stranger", "stranger", "IsSuperAdministrator", &True, false},
    {"stranger", "stranger", "MayRemoveForeignItems", &False, false},
    {"stranger", "owner", "Name", &Text, false},
    {"stranger", "owner", "Designates", nullptr, false},
    {"admin", "stranger", "Name", &Text, true},
    {"admin", "stranger", "IsAdministrator", &True, true},
    {"admin", "stranger", "IsSuperAdministrator", &True, false},
    {"admin", "admin", "IsSuperAdministrator", &True, false},
    {"admin", "super", "Password", &Text, false},
    {"admin", "super", "Name", &Text, false},
    {"super", "stranger", "IsSuperAdministrator", &True, true},
    {"super", "admin", "Password", &Text, true},
    // Logins stay unique; a "Uid" never changes.
    {"stranger", "stranger", "Login", &TakenLogin, false},
    {"stranger", "stranger", "Login", &FreeLogin, true},
    {"admin", "stranger", "Login", &TakenLogin, false},
    {"super", "stranger", "Login", &TakenLogin, false},
    {"stranger", "stranger", "Uid", &OtherUid, false},
    {"admin", "stranger", "Uid", &OtherUid, false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriteCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.writer << " writes " << c.name << " of " << c.target; }

// TEST_P needs GetParam, which the plain fixture lacks; joining the two keeps User and the chain
// helpers available to the parameterised test.
class ResourceWriteTest : public ResourceRightsTest, public ::testing::WithParamInterface<WriteCase> {};

// Reads the property directly before and after one write through the writer's chain, and compares
// the two with the value that was sent.
TEST_P(ResourceWriteTest, WhatAWriteKeeps) {
  const WriteCase& c = GetParam();
  auto chain = ResourcesChain(c.writer);
  CxResource& target = User(c.target);
  CxPropertyList<OUString> designates;
  designates.Append(U(c.writer));
  // For the row without a value function this is a list holding the writer's own uid: the stranger
  // tries to become a designate of the owner.
  const CxAny value = c.value ? c.value() : CxAny(&designates, UString_GetPropertyType()->GetListPropertyType());
  CxAny before;
  target.GetPropertyValue(U(c.name), before);
  // Taken before the write, so that the "Uid" rows look the record up under its old uid and not
  // under the requested one.
  const OUString uid = target.aUid;
  // If the record already held the value, a refused write could not be told from a kept one.
  ASSERT_FALSE(before == value) << "the write must change something";

  CxPropertyValueList values = Values(chain->Rights(), {{c.name, value}});
  // Refused rows must return kOk as well, so the outcome can only be read from the record.
  EXPECT_EQ(chain->Rights().UpdateProperties(uid, &target, values, 1), ktlb::kOk);
  CxResource* now = static_cast<CxResource*>(pResources->GetObject(uid));
  ASSERT_NE(now, nullptr) << "the record keeps its uid";
  CxAny after;
  now->GetPropertyValue(U(c.name), after);
  // The stored password need not equal the text that was written, so this property is judged by
  // whether it changed at all.
  if (std::string(c.name) == "Password") {
    EXPECT_EQ(!(after == before), c.kept);
  } else {
    EXPECT_EQ(after == value, c.kept) << Describe(after);
    // Differing from the sent value is not enough: a refusal must leave the old value, not a blank
    // or a default.
    if (!c.kept) {
      EXPECT_EQ(after, before);
    }
  }
}

// The generated test names end in the row's index, so a row inserted in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(Writes, ResourceWriteTest, ::testing::ValuesIn(kWriteCases));

// The steps build on each other: refused creations come first, while the count is still the
// initial one, and removals last, since they take away accounts used earlier.
TEST_F(ResourceRightsTest, CreationsAndRemovals) {
  auto stranger = ResourcesChain("stranger");
  auto admin = ResourcesChain("admin");
  auto super = ResourcesChain("super");
  const uint32_t count = pResources->Count();

  CxPropertyValueList values = Values(stranger->Rights(), {{"Login", US("new1")}});
  EXPECT_EQ(stranger->Rights().CreateRecord(values), nullptr);
  values = Values(admin->Rights(), {{"Login", US("participant")}});
  EXPECT_EQ(admin->Rights().CreateRecord(values), nullptr) << "a login that is taken";
  // The uid belongs to a live record, so an accepted creation could write "X" over the owner's
  // name; the name check below rules that out.
  values = Values(admin->Rights(), {{"Uid", US("owner")}, {"Login", US("new2")}, {"Name", US("X")}});
  EXPECT_EQ(admin->Rights().CreateRecord(values), nullptr) << "the uid of a live record";
  EXPECT_EQ(Utf8(User("owner").aName), "Olga Owner");
  // Three creations were refused by now, and none may have left a record behind.
  EXPECT_EQ(pResources->Count(), count);

  // An administrator may create the record, so the forbidden flag is dropped and the rest goes
  // through; the creation as a whole is not refused.
  values = Values(admin->Rights(), {{"Login", US("new3")}, {"IsSuperAdministrator", Bool(1)}});
  CxContainerObject* made = admin->Rights().CreateRecord(values);
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(static_cast<CxResource*>(made)->bIsSuperAdministrator) << "only a super-administrator makes one";
  values = Values(super->Rights(), {{"Login", US("new4")}, {"IsSuperAdministrator", Bool(1)}});
  made = super->Rights().CreateRecord(values);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(static_cast<CxResource*>(made)->bIsSuperAdministrator);

  // Goes straight to the container to set the scene. Naming the uid of a removed record in a
  // creation asks for its revival, which is refused here although the login is new.
  pResources->RemoveRecord(U("super"), &User("super"));
  values = Values(admin->Rights(), {{"Uid", US("super")}, {"Login", US("new5")}});
  EXPECT_EQ(admin->Rights().CreateRecord(values), nullptr) << "no reviving a removed super-administrator";
  EXPECT_TRUE(User("super").bRemoved);

  // The refusal is silent: the stranger gets kOk, and just the bRemoved flag shows that nothing
  // happened.
  EXPECT_EQ(stranger->Rights().RemoveRecord(U("participant"), &User("participant")), ktlb::kOk);
  EXPECT_FALSE(User("participant").bRemoved);
  EXPECT_EQ(admin->Rights().RemoveRecord(U("participant"), &User("participant")), ktlb::kOk);
  EXPECT_TRUE(User("participant").bRemoved);
}

TEST_F(ResourceRightsTest, ASecondEntryOfAPropertySlipsPastNoCheck) {
  // The record takes the first entry of a property: the checks must judge
  // that one.
  auto stranger = ResourcesChain("stranger");
  // Judging the last entry would see the free "fresh", while the record would take "participant"
  // from the first one.
  CxPropertyValueList values = Values(stranger->Rights(), {{"Login", US("participant")}, {"Login", US("fresh")}});
  EXPECT_EQ(stranger->Rights().UpdateProperties(U("stranger"), &User("stranger"), values, 1), ktlb::kOk);
  // Leaves open whether the whole write is refused or "fresh" is stored; what matters is that the
  // taken login does not arrive.
  EXPECT_NE(Utf8(User("stranger").aLogin), "participant") << "logins stay unique";

  auto admin = ResourcesChain("admin");
  const OUString before = User("super").aPassword;
  // The first uid names the live super-administrator, the second nobody. A check of the second
  // would take this for an ordinary new record.
  values = Values(admin->Rights(),
                  {{"Uid", US("super")}, {"Uid", US("fresh-uid")}, {"Login", US("fresh2")}, {"Password", US("x")}});
  // The result is ignored on purpose, as both a refusal and a separate new record are acceptable
  // if the super-administrator's data stays as it was.
  admin->Rights().CreateRecord(values);
  EXPECT_EQ(User("super").aPassword, before) << "no administrator takes over a super-administrator's record";
  EXPECT_NE(Utf8(User("super").aLogin), "fresh2");

  values = Values(admin->Rights(), {{"Login", US("participant")}, {"Login", US("fresh3")}});
  CxContainerObject* made = admin->Rights().CreateRecord(values);
  // Either outcome is allowed here too, but a record that was made must not hold the taken login.
  if (made) {
    EXPECT_NE(Utf8(static_cast<CxResource*>(made)->aLogin), "participant");
  }
}

TEST_F(ResourceRightsTest, ARevivedRecordKeepsNoLoginThatIsTakenMeanwhile) {
  auto admin = ResourcesChain("admin");
  ASSERT_EQ(admin->Rights().RemoveRecord(U("participant"), &User("participant")), ktlb::kOk);
  CxPropertyValueList values = Values(admin->Rights(), {{"Login", US("participant")}});
  ASSERT_NE(admin->Rights().CreateRecord(values), nullptr) << "the login is free again";

  // No login is given, so the record would return under the one it had before, which the record
  // created above now holds.
  values = Values(admin->Rights(), {{"Uid", US("participant")}, {"Name", US("Back")}});
  EXPECT_EQ(admin->Rights().CreateRecord(values), nullptr) << "the old login is someone else's now";
  EXPECT_TRUE(User("participant").bRemoved);

  values = Values(admin->Rights(), {{"Uid", US("participant")}, {"Login", US("returned")}});
  // Comparing pointers shows that revival reuses the removed object instead of adding a second one
  // with the same uid.
  EXPECT_EQ(admin->Rights().CreateRecord(values), &User("participant")) << "revived under a free login";
  EXPECT_FALSE(User("participant").bRemoved);
  EXPECT_EQ(Utf8(User("participant").aLogin), "returned");
}

TEST_F(ResourceRightsTest, AWriteIsJudgedByThePropertyItReaches) {
  // The record takes an entry by its handle: a permitted name must not carry
  // the handle of a forbidden property.
  auto stranger = ResourcesChain("stranger");
  // The position of the accessor in its class is what an entry carries as its handle.
  const unsigned short super = CxResource::StaticGetClass().GetAccessorPos(U("IsSuperAdministrator"));
  // The value is a Bool although "Name" takes text: it fits the flag the handle points to, so a
  // type mismatch cannot be what stops the write.
  CxPropertyValueList values = Values(stranger->Rights(), {{"Name", Bool(1)}});
  values.GetObject(0)->nHandle = super;
  EXPECT_EQ(stranger->Rights().UpdateProperties(U("stranger"), &User("stranger"), values, 1), ktlb::kOk);
  EXPECT_FALSE(User("stranger").bIsSuperAdministrator);

  // A case variant names no property; with the handle of one it writes none.
  values = Values(stranger->Rights(), {{"isSuperAdministrator", Bool(1)}, {"Name", US("Sam")}});
  values.GetObject(0)->nHandle = super;
  EXPECT_EQ(stranger->Rights().UpdateProperties(U("stranger"), &User("stranger"), values, 1), ktlb::kOk);
  EXPECT_FALSE(User("stranger").bIsSuperAdministrator);
  EXPECT_EQ(Utf8(User("stranger").aName), "Sam") << "the entries that agree are written";

  auto admin = ResourcesChain("admin");
  values = Values(admin->Rights(), {{"Login", US("made")}, {"Name", Bool(1)}});
  // Index 1 is the "Name" entry; "Login" keeps its own handle, so the record is still made and
  // just the disagreeing entry has no effect.
  values.GetObject(1)->nHandle = super;
  CxContainerObject* made = admin->Rights().CreateRecord(values);
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(static_cast<CxResource*>(made)->bIsSuperAdministrator);
}

TEST_F(ResourceRightsTest, CalendarURLIsComputedAndNeverWritten) {
  auto chain = ResourcesChain("stranger");
  auto read = Read(chain->Rights(), &User("owner"), {"Name", "CalendarURL"});
  EXPECT_EQ(read.size(), 2u);
  EXPECT_EQ(Describe(read["CalendarURL"]), "'" + Utf8(LocalURL("owner")) + "'");
  EXPECT_EQ(Read(chain->Rights(), &User("owner")).count("CalendarURL"), 0u) << "not part of all properties";
  // If the computed names were taken out and the empty rest passed on, it would count as a request
  // for every property. Exactly two entries show that this does not happen.
  auto only = Read(chain->Rights(), &User("owner"), {"CalendarURL", "AccessMode"});
  EXPECT_EQ(only.size(), 2u) << "asking for computed properties only reads nothing else";

  auto own = ResourcesChain("owner");
  // The computed entry is skipped without an error and must not keep the entry beside it from
  // being written.
  CxPropertyValueList values = Values(own->Rights(), {{"CalendarURL", US("x")}, {"Name", US("N")}});
  EXPECT_EQ(own->Rights().UpdateProperties(U("owner"), &User("owner"), values, 1), ktlb::kOk);
  EXPECT_EQ(Utf8(User("owner").aName), "N");
}

TEST_F(ResourceRightsTest, NotificationsCarryOnlyWhatTheReaderMaySee) {
  auto chain = ResourcesChain("stranger");
  Heard heard;
  // The listener lives on the stack, so it has to be removed again before it goes out of scope.
  chain->Rights().AddModifiedListener(&heard);
  CxPropertyList<OUString> categories;
  categories.Append(U("Private"));
  // Three properties change in one call, one visible, one masked and one hidden, and the listener
  // must still hear a single change.
  SetUser("owner", {{"Name", US("Olga O.")},
                    {"Password", US("$pbkdf2-sha256$i=1000$c2FsdA$bmV3")},
                    {"Categories", CxAny(&categories, UString_GetPropertyType()->GetListPropertyType())}});
  chain->Rights().RemoveModifiedListener(&heard);
  ASSERT_EQ(heard.changes.size(), 1u);
  const auto& n = heard.changes[0].newValues;
  EXPECT_EQ(Describe(n.at("Name")), "'Olga O.'");
  // The URL comes along although no one wrote it; at() throws if it is missing, which fails the
  // test.
  EXPECT_EQ(Describe(n.at("CalendarURL")), "'" + Utf8(LocalURL("owner")) + "'");
  EXPECT_EQ(n.count("Password"), 0u) << "the mask reads the same before and after";
  EXPECT_EQ(n.count("Categories"), 0u) << "hidden before and after: not carried";
  // LastModified is not among the names a stranger can see, so its change must not show up here
  // either.
  EXPECT_EQ(n.count("LastModified"), 0u);
  EXPECT_EQ(heard.changes[0].oldValues.count("Categories"), 0u);
}

TEST_F(ResourceRightsTest, TimeZonesAreWrittenByAdministratorsOnly) {
  auto user = TimeZonesChain("stranger");
  auto admin = TimeZonesChain("admin");
  EXPECT_EQ(AccessModeOf(user->Rights(), pPlus2), CxAccessModeReadOnly);
  EXPECT_EQ(AccessModeOf(admin->Rights(), pPlus2), CxAccessModeFull);
  CxPropertyValueList values = Values(user->Rights(), {{"Description", US("mine")}});
  // The result is not checked; the description read straight from the record tells whether the
  // write was dropped.
  user->Rights().UpdateProperties(pPlus2->aUid, pPlus2, values, 1);
  EXPECT_EQ(Utf8(pPlus2->aDescription), "");
  EXPECT_EQ(user->Rights().CreateRecord(values), nullptr);
  // As with resources, a refused removal reports kOk and leaves the record unmarked.
  EXPECT_EQ(user->Rights().RemoveRecord(pPlus2->aUid, pPlus2), ktlb::kOk);
  EXPECT_FALSE(pPlus2->bRemoved);
  values = Values(admin->Rights(), {{"Description", US("Two ahead")}});
  admin->Rights().UpdateProperties(pPlus2->aUid, pPlus2, values, 1);
  EXPECT_EQ(Utf8(pPlus2->aDescription), "Two ahead");
  // The ordinary user reads what the administrator wrote: the restriction is on writing, not on
  // reading.
  EXPECT_EQ(Describe(Read(user->Rights(), pPlus2, {"Description"})["Description"]), "'Two ahead'");
}

TEST_F(ResourceRightsTest, BusyRangesShowOnlyBusyTime) {
  auto view = BusyRangesChain();
  // Title, AccessLevel and TimeZoneUid are given content here so that their absence from the view
  // is due to the view and not to empty fields.
  CxContainerObject* event = StoreEvent({{"Title", US("Secret plan")},
                                         {"AccessLevel", U16(1)},
                                         {"StartDate", DtTm(20260301, 9000000)},
                                         {"EndDate", DtTm(20260301, 10000000)},
                                         {"TimeZoneUid", US("UTC")}});
  std::set<std::string> shown;
  for (const auto& [name, value] : Read(view->Client(), event, {}))
    if (Describe(value) != "void") shown.insert(name);
  // Compared as an exact set, so a property that newly becomes visible fails the test just as a
  // missing one does.
  EXPECT_EQ(shown, (std::set<std::string>{"Uid", "BusyType", "Recurrences", "StartDate", "EndDate", "DayEvent"}));
  EXPECT_EQ(AccessModeOf(view->Client(), event), CxAccessModeReadOnly);
  CxPropertyValueList values = Values(view->Client(), {{"Title", US("x")}});
  view->Client().UpdateProperties(event->aUid, event, values, 1);
  EXPECT_EQ(Utf8(static_cast<CxEvent*>(event)->aTitle), "Secret plan");
  // The view takes no creations at all, while the update above and the removal below are ignored
  // without any check of their result.
  EXPECT_EQ(view->Client().CreateRecord(values), nullptr);
  view->Client().RemoveRecord(event->aUid, event);
  EXPECT_FALSE(event->bRemoved);
}

}  // namespace
}  // namespace chaintest
