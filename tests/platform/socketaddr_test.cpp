/*
 * Checks how socket addresses are resolved, compared and turned back into names. The fixture puts
 * a resolver with a fixed table in place of the current one, so its tests need no network, and
 * puts the former one back afterwards. The last test does without the fixture and uses the
 * resolver that is then in force, with numeric addresses.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "pyx/socketaddr.h"

namespace {

// A resolver double: a fixed table of names, no network.
class FakeResolver : public pyx::IHostResolver {
 public:
  std::map<std::string, pyx::OHostEntry> table;
  std::string local = "calhost";
  bool resolve(const std::string& name, pyx::OHostEntry& out) override {
    auto it = table.find(name);
    if (it == table.end()) return false;
    out = it->second;
    return true;
  }
  bool localHostname(std::string& out) override {
    if (local.empty()) return false;
    out = local;
    return true;
  }
};

std::string v4(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
  return std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
}

class SocketAddrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.table["cal.example.org"] = {"cal.example.org", {v4(10, 0, 0, 5)}};
    fake_.table["cal"] = {"cal.example.org", {v4(10, 0, 0, 5)}};
    // The shared IPv4 address comes second, after a 16-byte one, so equality with \"cal\" can't be
    // found by comparing first addresses alone.
    fake_.table["dual"] = {"dual.example.org", {std::string(16, '\1'), v4(10, 0, 0, 5)}};
    fake_.table["other"] = {"other.example.org", {v4(10, 0, 0, 6)}};
    previous_ = pyx::setHostResolver(&fake_);
  }
  // Needed because fake_ dies with the fixture, and the global pointer would otherwise dangle.
  void TearDown() override { pyx::setHostResolver(previous_); }
  FakeResolver fake_;
  pyx::IHostResolver* previous_ = nullptr;
};

}  // namespace

TEST_F(SocketAddrTest, NamesOfOneMachineCompareEqual) {
  using pyx::OSocketAddr;
  EXPECT_TRUE(OSocketAddr::resolveHostname("cal") == OSocketAddr::resolveHostname("cal.example.org"));
  EXPECT_TRUE(OSocketAddr::resolveHostname("dual") == OSocketAddr::resolveHostname("cal"));
  EXPECT_FALSE(OSocketAddr::resolveHostname("other") == OSocketAddr::resolveHostname("cal"));
  // An unresolved name equals nothing, not even itself.
  const OSocketAddr none = OSocketAddr::resolveHostname("nowhere");
  EXPECT_FALSE(none.isValid());
  EXPECT_FALSE(none == none);
  EXPECT_FALSE(OSocketAddr::resolveHostname("").isValid());
  EXPECT_FALSE(OSocketAddr::resolveHostname(nullptr).isValid());
}

TEST_F(SocketAddrTest, CanonicalAndLocalNames) {
  char buf[1024];
  ASSERT_TRUE(pyx::OSocketAddr::resolveHostname("cal").getHostname(buf, sizeof buf));
  EXPECT_STREQ(buf, "cal.example.org");
  // The name needs 16 bytes with its terminator and only 4 are there. The buffer starts filled to
  // show that a failed call empties it.
  char tiny[4] = "xyz";
  EXPECT_FALSE(pyx::OSocketAddr::resolveHostname("cal").getHostname(tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "");
  EXPECT_FALSE(pyx::OSocketAddr().getHostname(buf, sizeof buf));
  ASSERT_TRUE(pyx::OSocketAddr::getLocalHostname(buf, 255));
  EXPECT_STREQ(buf, "calhost");
  fake_.local.clear();
  EXPECT_FALSE(pyx::OSocketAddr::getLocalHostname(buf, 255));
}

TEST(SocketAddr, SystemResolverTakesNumericAddressesWithoutTheNetwork) {
  ASSERT_EQ(pyx::getHostResolver(), pyx::getHostResolver());
  const pyx::OSocketAddr a = pyx::OSocketAddr::resolveHostname("127.0.0.1");
  ASSERT_TRUE(a.isValid());
  EXPECT_TRUE(a == pyx::OSocketAddr::resolveHostname("127.0.0.1"));
  EXPECT_FALSE(a == pyx::OSocketAddr::resolveHostname("127.0.0.2"));
  char buf[1024];
  EXPECT_TRUE(pyx::OSocketAddr::getLocalHostname(buf, sizeof buf));
  EXPECT_GT(std::string(buf).size(), 0u);
}
