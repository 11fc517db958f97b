/*
 * Exercises building, splitting and comparing calendar URLs, first through the static protocol
 * functions and at the end through the hook that lower layers call. The fixture replaces the
 * process-wide host resolver with a fixed table, so comparisons that look up host names need no
 * network. Text enters as UTF-8 and is compared as UTF-8 again after each call. The last test
 * removes and reinstalls the hook's implementation, so it saves the earlier one first and sets it
 * again when it finishes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "datamodel/calendarurls.h"
#include "delivery/coreprotocolfunctions.h"
#include "delivery/deliveryhooks.h"
#include "pyx/socketaddr.h"

namespace {

using kbu::OUString;
using F = CxCoreProtocolFunctions;

OUString U(const char* s) { return OUString::fromUtf8(s); }

// Names of two machines, one of them under two names; no network.
class FakeResolver : public pyx::IHostResolver {
 public:
  bool resolve(const std::string& name, pyx::OHostEntry& out) override {
    // The last byte of an address 10.0.0.x.
    static const std::map<std::string, char> table = {{"cal", 5}, {"cal.example.org", 5}, {"other", 6}};
    auto it = table.find(name);
    if (it == table.end()) return false;
    out.canonicalName = name;
    // The four bytes come from a character list because a string made from a literal would stop at
    // the first zero byte and lose most of the address.
    out.addresses = {std::string{'\x0a', '\0', '\0', it->second}};
    return true;
  }
  bool localHostname(std::string& out) override {
    out = "cal";
    return true;
  }
};

class CalendarURLTest : public ::testing::Test {
 protected:
  // The setter returns the resolver it replaces, and TearDown puts that one back before the
  // fixture and its resolver_ member are destroyed, so the global pointer does not outlive its
  // target.
  void SetUp() override { previous_ = pyx::setHostResolver(&resolver_); }
  void TearDown() override { pyx::setHostResolver(previous_); }
  FakeResolver resolver_;
  pyx::IHostResolver* previous_ = nullptr;
};

struct Parts {
  bool ok;
  std::string host, port, user, path;
};

Parts Parse(const char* url) {
  // The outputs start with marker texts. A refused URL must leave them alone, giving "h?p?u?x?"
  // when joined, while an accepted URL without parts gives an empty text; the two outcomes stay
  // distinguishable.
  OUString host = U("h?"), port = U("p?"), user = U("u?"), path = U("x?");
  Parts p;
  p.ok = F::ParseCalendarURL(U(url), host, port, user, path);
  p.host = host.toUtf8();
  p.port = port.toUtf8();
  p.user = user.toUtf8();
  p.path = path.toUtf8();
  return p;
}

}  // namespace

TEST_F(CalendarURLTest, CreateWritesUserHostAndPort) {
  struct Case {
    const char *host, *port, *user, *url;
  } cases[] = {
      {"h", "1234", "u", ".schedule://u@h:1234/"},
      {"h", "0", "u", ".schedule://u@h/"},
      {"h", "", "u", ".schedule://u@h/"},
      {"h", "abc", "u", ".schedule://u@h/"},
      {"h", "80x", "u", ".schedule://u@h:80/"},
      // A number beyond 16 bits would wrap onto another port.
      {"h", "70000", "u", ".schedule://u@h/"},
      {"h", "-1", "u", ".schedule://u@h/"},
      {"h", "65535", "u", ".schedule://u@h:65535/"},
      // Reserved characters of the user part are escaped.
      {"cal.example.org", "7", "a@b:c d", ".schedule://a%40b%3Ac%20d@cal.example.org:7/"},
      {"h", "1", "M\xc3\xbcller", ".schedule://M%C3%BCller@h:1/"},
  };
  for (const Case& c : cases) {
    // The fourth argument shows up in none of the expected URLs. A port counts by its leading
    // digits, so "80x" gives 80, and "abc" is dropped just as "0" is.
    EXPECT_EQ(F::CreateCalendarURL(U(c.host), U(c.port), U(c.user), U("ignored")).toUtf8(), c.url)
        << c.host << " " << c.port << " " << c.user;
  }
}

TEST_F(CalendarURLTest, ParseSplitsWhatCreateBuilds) {
  for (const char* user : {"u", "a@b:c d", "M\xc3\xbcller"}) {
    // Users with reserved or non-ASCII characters must come back unescaped, so "a@b:c d" survives
    // the trip through "a%40b%3Ac%20d".
    const OUString url = F::CreateCalendarURL(U("cal"), U("1234"), U(user), OUString());
    OUString host, port, u, path;
    ASSERT_TRUE(F::ParseCalendarURL(url, host, port, u, path));
    EXPECT_EQ(host.toUtf8(), "cal");
    EXPECT_EQ(port.toUtf8(), "1234");
    EXPECT_EQ(u.toUtf8(), user);
    EXPECT_TRUE(path.isEmpty());
  }

  Parts p = Parse(".schedule://u@h/");
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.port, "");
  // An explicit port 0 reads as no port, and the path is returned without its leading slash.
  p = Parse(".schedule://u@h:0/cal/x");
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.port, "");
  EXPECT_EQ(p.path, "cal/x");
  // A text that the URL object cannot split still counts, with empty parts.
  p = Parse(".schedule://u@h:99999/");
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.host + p.port + p.user + p.path, "");
}

TEST_F(CalendarURLTest, ParseRefusesOtherSchemesAndLeavesOutputs) {
  // The scheme has to stand at the very start: a leading space, a missing dot, or ".schedule"
  // inside the path or host is refused.
  for (const char* url : {"mailto:u@h", "", "schedule://u@h:1/", "http://root@cal:1234/.schedule",
                          "mailto:a@x.schedule.org", " .schedule://u@h/"}) {
    const Parts p = Parse(url);
    EXPECT_FALSE(p.ok) << url;
    EXPECT_EQ(p.host + p.port + p.user + p.path, "h?p?u?x?") << url;
  }
}

TEST_F(CalendarURLTest, EqualComparesServersByAddressOnlyWithAPort) {
  struct Case {
    const char *a, *b;
    bool equal;
  } cases[] = {
      {".schedule://u@cal:1234/", ".schedule://u@cal.example.org:1234/", true},
      {".schedule://u@cal:1234/", ".schedule://u@other:1234/", false},
      {".schedule://u@cal:1234/", ".schedule://u@cal:1235/", false},
      {".schedule://u@cal:1234/", ".schedule://U@cal:1234/", false},
      {".schedule://u@cal:1234/a", ".schedule://u@cal:1234/b", false},
      // Without a port the texts decide.
      {".schedule://u@cal/", ".schedule://u@cal.example.org/", false},
      {".schedule://u@cal/", ".schedule://u@cal/", true},
      // A name that does not resolve matches nothing, not even itself.
      {".schedule://u@nowhere:1/", ".schedule://u@nowhere:1/", false},
      // Not calendar URLs: plain text comparison.
      {"mailto:u@cal", "mailto:u@cal", true},
      {"mailto:u@cal", "mailto:U@cal", false},
      {".schedule://u@cal:1/", "mailto:u@cal", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(F::CalendarURLEqual(U(c.a), U(c.b)), c.equal) << c.a << " vs " << c.b;
    // Each pair is also compared in reverse, since equality must not depend on the order of the
    // arguments.
    EXPECT_EQ(F::CalendarURLEqual(U(c.b), U(c.a)), c.equal) << c.b << " vs " << c.a;
  }
}

TEST_F(CalendarURLTest, InstallPutsTheFunctionsBehindTheLowerLayersHook) {
  // Setting null takes out the implementation and returns the one that was in place.
  ICxCalendarURLs* const before = CxSetCalendarURLs(nullptr);
  // Without an implementation the lower layers get the unusable answers.
  OUString host, port, user, path;
  EXPECT_TRUE(CxCalendarURLs::Create(U("h"), U("1"), U("u")).isEmpty());
  EXPECT_FALSE(CxCalendarURLs::Parse(U(".schedule://u@h:1/"), host, port, user, path));
  EXPECT_TRUE(CxCalendarURLs::Equal(U("x"), U("x")));

  CxInstallDeliveryHooks();
  ASSERT_NE(CxGetCalendarURLs(), nullptr);
  EXPECT_EQ(CxCalendarURLs::Create(U("h"), U("1"), U("u")).toUtf8(), ".schedule://u@h:1/");
  ASSERT_TRUE(CxCalendarURLs::Parse(U(".schedule://u@h:1/"), host, port, user, path));
  EXPECT_EQ(user.toUtf8() + "@" + host.toUtf8() + ":" + port.toUtf8(), "u@h:1");
  // The texts differ and only the resolved addresses agree, so a true result shows that the hook
  // reaches the address comparison and not the fallback.
  EXPECT_TRUE(CxCalendarURLs::Equal(U(".schedule://u@cal:1/"), U(".schedule://u@cal.example.org:1/")));
  CxSetCalendarURLs(before);
}
