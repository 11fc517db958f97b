// Canonical host names answered from memory, looked up later.
#include <gtest/gtest.h>

#include <map>

#include "access/hostnamecache.h"
#include "pyx/socketaddr.h"

namespace {

using kbu::OUString;

// Stands in for the system resolver, so the tests need no network and can count lookups. One name
// fails; others resolve to their entry in `canonical`, or to themselves without one.
class Resolver : public pyx::IHostResolver {
 public:
  bool resolve(const std::string& name, pyx::OHostEntry& out) override {
    ++lookups;
    if (name == "nowhere.invalid") return false;
    auto it = canonical.find(name);
    out.canonicalName = it == canonical.end() ? name : it->second;
    // The length is given because the zero bytes would otherwise end the string after its first
    // byte.
    out.addresses = {std::string("\x0a\0\0\x01", 4)};
    return true;
  }
  bool localHostname(std::string& out) override {
    out = "self";
    return true;
  }
  std::map<std::string, std::string> canonical;
  int lookups = 0;
};

class HostNameCacheTest : public ::testing::Test {
 protected:
  // The resolver is replaced globally, so TearDown must restore the earlier one before the member
  // `resolver` is destroyed.
  void SetUp() override { previous = pyx::setHostResolver(&resolver); }
  void TearDown() override { pyx::setHostResolver(previous); }
  Resolver resolver;
  pyx::IHostResolver* previous = nullptr;
};

TEST_F(HostNameCacheTest, LookupsWaitForResolvePending) {
  resolver.canonical["mx.example.org"] = "mail.example.org";
  CxHostNameCache cache;
  OUString canonical;
  EXPECT_FALSE(cache.Lookup(OUString(u"MX.example.org"), canonical));
  EXPECT_FALSE(cache.Lookup(OUString(u"mx.example.org"), canonical)) << "queued once, case ignored";
  EXPECT_FALSE(cache.Lookup(OUString(u"nowhere.invalid"), canonical));
  EXPECT_FALSE(cache.Lookup(OUString(), canonical));
  EXPECT_EQ(resolver.lookups, 0);
  // Four names were asked for, but the two spellings share an entry and the empty name is not
  // queued.
  EXPECT_EQ(cache.PendingCount(), 2u);

  EXPECT_EQ(cache.ResolvePending(), 2u);
  // Failed lookups count too, so this covers the unresolvable name.
  EXPECT_EQ(resolver.lookups, 2);
  ASSERT_TRUE(cache.Lookup(OUString(u"mx.example.org"), canonical));
  EXPECT_EQ(canonical, OUString(u"mail.example.org"));
  EXPECT_FALSE(cache.Lookup(OUString(u"nowhere.invalid"), canonical)) << "unresolvable, and not looked up again";
  EXPECT_EQ(cache.ResolvePending(), 0u);
  EXPECT_EQ(resolver.lookups, 2);

  // Clear drops resolved answers as well, so the name misses and is queued again.
  cache.Clear();
  EXPECT_FALSE(cache.Lookup(OUString(u"mx.example.org"), canonical));
  EXPECT_EQ(cache.PendingCount(), 1u);
}

TEST_F(HostNameCacheTest, ItHoldsAtMostItsCapacity) {
  CxHostNameCache cache(2);
  OUString canonical;
  // The third name finds both places taken by names still pending, so it is not queued.
  for (const char16_t* name : {u"a.example", u"b.example", u"c.example"}) cache.Lookup(OUString(name), canonical);
  EXPECT_EQ(cache.PendingCount(), 2u);
  cache.ResolvePending();
  EXPECT_TRUE(cache.Lookup(OUString(u"b.example"), canonical));
  EXPECT_FALSE(cache.Lookup(OUString(u"c.example"), canonical));
  EXPECT_EQ(cache.PendingCount(), 0u) << "full: unknown names are not queued";
}

}  // namespace
