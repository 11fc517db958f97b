// Resources: the rights they grant, their working days, and their passwords
// (hashed, upgraded from clear values of older stores, checked, masked).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calvalues.h"
#include "cheaphashes.h"
#include "datamodel/passwordhash.h"
#include "datamodel/resource.h"
#include "objectmodel/requestvalues.h"
#include "tools/memstream.h"

using namespace caltest;

namespace {

struct Levels {
  unsigned short pub, conf, priv;
  bool operator==(const Levels&) const = default;
};

Levels Rights(CxResource& r, const char* uid) {
  Levels l{0, 0, 0};
  r.GetRights(U(uid), l.pub, l.conf, l.priv);
  return l;
}

void Grant(CxResource& r, const char* uid, Levels l) {
  CxAccessRights* a = r.aUserRights.Append();
  a->aResourceUid = U(uid);
  a->nViewPublic = l.pub;
  a->nViewConfidential = l.conf;
  a->nViewPrivate = l.priv;
}

std::vector<int> WorkDays(const CxResource& r) {
  const Sequence<char16_t> days = r.GetWorkDays();
  std::vector<int> out;
  for (int32_t i = 0; i < days.getLength(); ++i) out.push_back(days[i]);
  return out;
}

}  // namespace

TEST(ResourceRights, LastEntryOfTheExactUidElseTheDefaults) {
  CxResource r;
  EXPECT_EQ(Rights(r, "u"), (Levels{1, 2, 3}));
  Grant(r, "u", {2, 3, 3});
  Grant(r, "v", {3, 3, 3});
  Grant(r, "u", {1, 1, 2});
  EXPECT_EQ(Rights(r, "u"), (Levels{1, 1, 2}));
  EXPECT_EQ(Rights(r, "v"), (Levels{3, 3, 3}));
  EXPECT_EQ(Rights(r, "U"), (Levels{1, 2, 3}));
  EXPECT_EQ(Rights(r, "w"), (Levels{1, 2, 3}));
  // The defaults' own "ResourceUid" is not looked at.
  r.aDefaultRights.aResourceUid = U("w");
  r.aDefaultRights.nViewPublic = 3;
  EXPECT_EQ(Rights(r, "x"), (Levels{3, 2, 3}));
}

TEST(ResourceWorkDays, DaysOfTypeOneOnceEachDescending) {
  struct Case {
    std::vector<std::pair<unsigned short, unsigned short>> modifiers;  // (Type, WeekDay)
    std::vector<int> days;
  } cases[] = {
      {{}, {}},
      {{{1, 3}, {1, 1}, {0, 2}, {1, 3}}, {3, 1}},
      {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, {5, 4, 3, 2, 1}},
      {{{1, 7}, {2, 6}, {1, 0}, {1, 8}, {1, 65535}}, {7}},
  };
  for (const Case& c : cases) {
    CxResource r;
    for (auto [type, day] : c.modifiers) {
      CxTimeModifier* m = r.aTimeModifiers.Append();
      m->nType = type;
      m->nWeekDay = day;
    }
    EXPECT_EQ(WorkDays(r), c.days);
  }
}

namespace {

using ResourcePasswordTest = CheapHashTest;

std::string Bytes(KtMemoryStream& s) {
  return std::string(static_cast<const char*>(s.GetData()), s.GetSize());
}

}  // namespace

TEST_F(ResourcePasswordTest, HoldsAHashThatSurvivesTheStoredForm) {
  CxResource r;
  r.aLogin = U("ann");
  ASSERT_TRUE(r.SetPassword(U("s3cret")));
  EXPECT_TRUE(CxPasswordHash::IsHash(r.aPassword));
  EXPECT_TRUE(r.CheckPassword(U("s3cret")));
  EXPECT_FALSE(r.CheckPassword(U("S3cret")));
  EXPECT_FALSE(r.SecurePassword());

  KtMemoryStream out;
  r.Save(out);
  const std::string stored = Bytes(out);
  // Neither the password nor its hash stands in the stored bytes as text.
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_EQ(stored.find("pbkdf2"), std::string::npos);
  EXPECT_NE(stored.find("ann"), std::string::npos);

  KtMemoryStream in(stored.data(), stored.size(), ktstream::kRead);
  CxResource loaded;
  loaded.Load(in);
  ASSERT_TRUE(in.good());
  EXPECT_EQ(loaded.aPassword, r.aPassword);
  EXPECT_TRUE(loaded.CheckPassword(U("s3cret")));
}

TEST_F(ResourcePasswordTest, ClearValuesOfOlderStoresAreReplacedByTheirHash) {
  // A record of an older layout: the upgrade hashes it.
  OldObject old(199809303);
  old.Add("Login", UString_GetPropertyType()).Add("Password", UString_GetPropertyType());
  old.Set("Login", US("ann")).Set("Password", US("old-pw"));
  CxClientResource upgraded;
  upgraded.ConvertFromOlderVersion(old.Object());
  EXPECT_EQ(upgraded.aLogin, U("ann"));
  EXPECT_TRUE(CxPasswordHash::IsHash(upgraded.aPassword));
  EXPECT_TRUE(upgraded.CheckPassword(U("old-pw")));
  EXPECT_FALSE(upgraded.CheckPassword(U("old-pw ")));

  // A record of the current layout that a store holds in the clear: its
  // container secures it on load; until then the check compares the text.
  CxResource current;
  current.aPassword = U("clear");
  EXPECT_TRUE(current.CheckPassword(U("clear")));
  EXPECT_TRUE(current.SecurePassword());
  EXPECT_TRUE(CxPasswordHash::IsHash(current.aPassword));
  EXPECT_TRUE(current.CheckPassword(U("clear")));
  EXPECT_FALSE(current.CheckPassword(current.aPassword));
}

TEST(ResourcePasswordMask, ReplacesEveryPasswordValueByTheFixedMask) {
  const std::string mask = "'" + CxPasswordMask().toUtf8() + "'";
  CxPropertyValueList values;
  values.AddValue(U("Login"), US("ann"));
  values.AddValue(U("Password"), US("$pbkdf2-sha256$i=1000$abc$def"));
  values.AddValue(U("Password"), US(""));
  values.AddValue(U("Password"), CxAny());
  values.AddValue(U("password"), US("x"));
  CxResource::MaskPasswordValues(values);
  std::vector<std::string> seen;
  for (unsigned short i = 0; i < values.Count(); ++i) seen.push_back(Describe(values.GetObject(i)->aValue));
  // Neither the value nor its length shows; other properties keep theirs.
  EXPECT_EQ(seen, (std::vector<std::string>{"'ann'", mask, mask, mask, "'x'"}));
  EXPECT_EQ(values.Count(), 5);
}
