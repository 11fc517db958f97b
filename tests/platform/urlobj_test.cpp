/*
 * Checks how URLs are parsed, built, changed and escaped, and how content type texts are split
 * into type, subtype and parameters. Parsed URLs are compared part by part and then with the text
 * GetMainURL writes back, while built URLs are in several places parsed again to show that their
 * parts survive the round trip. The table tests make fresh objects for each row, so rows do not
 * affect one another. The building tests change one object step by step, so their expected texts
 * depend on the order of the setters.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/inetmime.h"
#include "tools/string.h"
#include "tools/urlobj.h"

namespace {

// Returns a copy, so the result does not depend on the lifetime of s, and comparing it with a
// literal compares the text and not pointers.
std::string S(const String& s) { return std::string(s.GetView()); }

}  // namespace

TEST(INetURLObject, ParsesTheShapesInUse) {
  struct Case {
    const char* url;
    INetProtocol protocol;
    const char *scheme, *user, *pass, *host;
    // 0 means that the text names no port. No default is filled in, so the https row expects 0.
    uint32_t port;
    const char *path, *param, *text;
  } cases[] = {
      {".schedule://alice@cal.example.org:4711/", INetProtocol::Generic, ".schedule", "alice", "",
       "cal.example.org", 4711, "/", "", ".schedule://alice@cal.example.org:4711/"},
      {".SCHEDULE://bob@Host/", INetProtocol::Generic, ".schedule", "bob", "", "Host", 0, "/", "",
       ".schedule://bob@Host/"},
      {"ftp://u:pw@test:21/dir/f.txt?x=1#top", INetProtocol::Ftp, "ftp", "u", "pw", "test", 21, "/dir/f.txt", "x=1",
       "ftp://u:pw@test:21/dir/f.txt?x=1#top"},
      {"http://[::1]:8080/a?b=c&d=e", INetProtocol::Http, "http", "", "", "::1", 8080, "/a", "b=c&d=e",
       "http://[::1]:8080/a?b=c&d=e"},
      {"https://example.org", INetProtocol::Https, "https", "", "", "example.org", 0, "", "",
       "https://example.org"},
      {"mailto:someone@example.org", INetProtocol::Mailto, "mailto", "", "", "", 0, "someone@example.org", "",
       "mailto:someone@example.org"},
      {"MAILTO://x@y.org", INetProtocol::Mailto, "mailto", "", "", "", 0, "//x@y.org", "", "mailto://x@y.org"},
      {".component:cx/formular?host=h&port=1", INetProtocol::Generic, ".component", "", "", "", 0, "cx/formular",
       "host=h&port=1", ".component:cx/formular?host=h&port=1"},
      {"file:///tmp/a%20b", INetProtocol::File, "file", "", "", "", 0, "/tmp/a b", "", "file:///tmp/a%20b"},
      {"  ftp://test/  ", INetProtocol::Ftp, "ftp", "", "", "test", 0, "/", "", "ftp://test/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    INetURLObject u{String(c.url)};
    // An assertion ends the whole test, so rows after a rejected one are not tried.
    ASSERT_FALSE(u.HasError());
    EXPECT_EQ(u.GetProtocol(), c.protocol);
    EXPECT_EQ(S(u.GetScheme()), c.scheme);
    EXPECT_EQ(S(u.GetUser()), c.user);
    EXPECT_EQ(S(u.GetPass()), c.pass);
    EXPECT_EQ(S(u.GetHost()), c.host);
    EXPECT_EQ(u.GetPort(), c.port);
    EXPECT_EQ(S(u.GetURLPath()), c.path);
    EXPECT_EQ(S(u.GetParam()), c.param);
    EXPECT_EQ(S(u.GetMainURL()), c.text);
  }
}

TEST(INetURLObject, RejectsTextsThatAreNoURL) {
  // The rows cover blank texts, a missing or malformed scheme, a port above 65535 or with letters
  // in it, and brackets that are unclosed, followed by junk or hold no IPv6 address.
  for (const char* bad : {"", "   ", "no scheme here", "1abc://x/", "http://host:99999/", "http://host:12ab/",
                          "http://[::1/", "http://[::1]x/", "http://[abc]/", "http://[[::1]/"}) {
    INetURLObject u{String(bad)};
    EXPECT_TRUE(u.HasError()) << bad;
    // A rejected text leaves no main URL, and the setters below refuse to work on it, so a failed
    // object cannot turn into half a URL.
    EXPECT_EQ(S(u.GetMainURL()), "") << bad;
    EXPECT_FALSE(u.SetPort(1));
    EXPECT_FALSE(u.SetParam("a=b"));
  }
}

TEST(INetURLObject, BuildsCalendarURLsFromParts) {
  INetURLObject u(String("ftp://test/"));
  ASSERT_TRUE(u.SetHost("cal.example.org"));
  ASSERT_TRUE(u.SetPort(1234));
  ASSERT_TRUE(u.SetUser("u"));
  EXPECT_EQ(S(u.GetMainURL()), "ftp://u@cal.example.org:1234/");
  ASSERT_TRUE(u.SetPort(0));  // port 0 is left out
  EXPECT_EQ(S(u.GetMainURL()), "ftp://u@cal.example.org/");
  // 65535 is the largest port. The refused value leaves the URL as it was, which the next expected
  // text shows by having no port.
  EXPECT_FALSE(u.SetPort(65536));
  // Reserved characters of the user part are escaped and come back.
  ASSERT_TRUE(u.SetUser("a@b:c/d e"));
  // "@", ":", "/" and the blank become %40, %3A, %2F and %20. Left bare, the "@" or "/" would end
  // the user part too early when the text is parsed again.
  EXPECT_EQ(S(u.GetMainURL()), "ftp://a%40b%3Ac%2Fd%20e@cal.example.org/");
  INetURLObject back(u.GetMainURL());
  EXPECT_EQ(S(back.GetUser()), "a@b:c/d e");
  // An empty host keeps the URL parseable.
  INetURLObject noHost(String("ftp://test/"));
  noHost.SetHost("");
  noHost.SetUser("x");
  noHost.SetPort(7);
  // The "@" and ":" still mark off the empty host, so user and port are found again below.
  EXPECT_EQ(S(noHost.GetMainURL()), "ftp://x@:7/");
  INetURLObject again(noHost.GetMainURL());
  EXPECT_EQ(S(again.GetUser()), "x");
  EXPECT_EQ(S(again.GetHost()), "");
  EXPECT_EQ(again.GetPort(), 7u);
  // A host with ":" is an IPv6 literal and is written in brackets.
  INetURLObject v6(String(".schedule://u@h:1/"));
  // The host is passed without brackets. Written bare, its colons could not be told from the one
  // before the port.
  v6.SetHost("fe80::1");
  EXPECT_EQ(S(v6.GetMainURL()), ".schedule://u@[fe80::1]:1/");
  // An opaque URL has no port.
  INetURLObject mail(String("mailto:a@b.org"));
  EXPECT_FALSE(mail.SetPort(25));
  // For the same reason it takes no host: there is no authority part to hold one.
  EXPECT_FALSE(mail.SetHost("x"));
  // An opaque path never turns into an authority.
  INetURLObject opaque(String(".component:x"));
  // Written out as it is, this path would follow the scheme as "//evil/x" and be read back with
  // "evil" as the host. Escaping the first slash as %2F prevents that.
  opaque.SetURLPath("//evil/x");
  EXPECT_EQ(S(opaque.GetMainURL()), ".component:%2F/evil/x");
  EXPECT_TRUE(INetURLObject(opaque.GetMainURL()).GetHost().IsEmpty());
}

TEST(INetURLObject, ParameterPartGetSetClear) {
  INetURLObject u(String(".component:cx/formular"));
  EXPECT_FALSE(u.HasParam());
  // The text is taken as already escaped: %26 stays and does not become %2526.
  ASSERT_TRUE(u.SetParam("host=h&port=1&uid=a%26b"));
  EXPECT_EQ(S(u.GetMainURL()), ".component:cx/formular?host=h&port=1&uid=a%26b");
  EXPECT_EQ(S(u.GetParam()), "host=h&port=1&uid=a%26b");  // escaped, for the caller to split
  // Clearing removes the "?" as well, not just the text behind it.
  u.ClearParam();
  EXPECT_EQ(S(u.GetMainURL()), ".component:cx/formular");
  // "=" may stay, but a bare "#" would start the fragment, so it becomes %23, and the blank
  // becomes %20.
  u.SetParam("a=b#c d");  // what a parameter part cannot hold is escaped
  EXPECT_EQ(S(u.GetMainURL()), ".component:cx/formular?a=b%23c%20d");
  INetURLObject withMark(String("http://h/p?q=1#frag"));
  // Replacing the parameter part leaves the fragment behind it in place.
  withMark.SetParam("z=2");
  EXPECT_EQ(S(withMark.GetMainURL()), "http://h/p?z=2#frag");
}

// The two functions differ on a text that already holds an escape: Escape keeps "a%20b", while
// RecursiveEscape escapes the percent sign too and gives "a%2520b". A percent sign without two hex
// digits, as in "100%", becomes %25 in both. Bytes outside ASCII are escaped one by one.
TEST(INetURLObject, EscapeRecursiveEscapeAndUnescape) {
  struct Case {
    const char *in, *escape, *recursive;
  } cases[] = {
      {"plain-Text_1.~", "plain-Text_1.~", "plain-Text_1.~"},
      {"a b&c=d#e", "a%20b%26c%3Dd%23e", "a%20b%26c%3Dd%23e"},
      {"My+Title", "My+Title", "My+Title"},
      {"<\"x\">", "%3C%22x%22%3E", "%3C%22x%22%3E"},
      {"100%", "100%25", "100%25"},
      {"a%20b", "a%20b", "a%2520b"},
      {"\xC3\xA4", "%C3%A4", "%C3%A4"},
      {"/path?:@!$'()*,;", "/path?:@!$'()*,;", "/path?:@!$'()*,;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(INetURLObject::Escape(c.in)), c.escape) << c.in;
    EXPECT_EQ(S(INetURLObject::RecursiveEscape(c.in)), c.recursive) << c.in;
    // Only the recursive form is reversible for all rows: "a%20b" passed through Escape would come
    // back as "a b".
    EXPECT_EQ(S(INetURLObject::Unescape(INetURLObject::RecursiveEscape(c.in))), c.in) << c.in;
  }
  // Hex digits count in either case. "%zz", "%4+" and a final "%" are no escapes and stay, and "+"
  // is not turned into a blank.
  EXPECT_EQ(S(INetURLObject::Unescape("a%2Fb%2fc%zz%4+x%")), "a/b/c%zz%4+x%");
}

TEST(INetURLObject, SmartProtocolCompletesAddresses) {
  // Protocol code 4 is mailto: an attendee address becomes a mail URL.
  INetURLObject att;
  // Set once, this applies to the later SetURL calls on the same object.
  att.SetSmartProtocol(static_cast<INetProtocol>(4));
  ASSERT_TRUE(att.SetURL("john.doe@example.org", false));
  EXPECT_EQ(S(att.GetMainURL()), "mailto:john.doe@example.org");
  EXPECT_EQ(att.GetProtocol(), INetProtocol::Mailto);
  ASSERT_TRUE(att.SetURL("MAILTO:jane@example.org", false));  // a scheme of its own wins
  EXPECT_EQ(S(att.GetMainURL()), "mailto:jane@example.org");
  ASSERT_TRUE(att.SetURL(".schedule://u@h:1/", false));
  EXPECT_EQ(att.GetProtocol(), INetProtocol::Generic);
  // Without encoding the text stays as it stands; with it, spaces are escaped.
  ASSERT_TRUE(att.SetURL("John Doe@x.org", false));
  EXPECT_EQ(S(att.GetMainURL()), "mailto:John Doe@x.org");
  ASSERT_TRUE(att.SetURL("John Doe@x.org"));
  EXPECT_EQ(S(att.GetMainURL()), "mailto:John%20Doe@x.org");
  INetURLObject sender(String("owner@example.org"), INetProtocol::Mailto);
  EXPECT_EQ(S(sender.GetMainURL()), "mailto:owner@example.org");
  // Completing with http adds "//" as well, where mailto adds just the scheme and its colon.
  EXPECT_EQ(S(INetURLObject(String("host/x"), INetProtocol::Http).GetMainURL()), "http://host/x");
  // With no smart protocol given, a text without a scheme is an error.
  EXPECT_TRUE(INetURLObject(String("no-scheme")).HasError());
}

TEST(INetContentTypes, ParsesTypesAndParameters) {
  struct Case {
    const char* in;
    bool ok;
    const char *type, *subtype, *charset;
    // Counts all parameters, not just charset: the calendar row has method and charset, so 2.
    uint16_t count;
  } cases[] = {
      {"text/plain", true, "text", "plain", nullptr, 0},
      {"Text/HTML; Charset=\"UTF-8\"", true, "text", "html", "UTF-8", 1},
      {"text/calendar; method=REQUEST; charset=iso-8859-1", true, "text", "calendar", "iso-8859-1", 2},
      {" multipart/mixed ; boundary=\"a;b=c\\\"d\" ;", true, "multipart", "mixed", nullptr, 1},
      {"text/plain (comment) ; (another) charset = us-ascii", true, "text", "plain", "us-ascii", 1},
      {"text", false, nullptr, nullptr, nullptr, 0},
      {"text/", false, nullptr, nullptr, nullptr, 0},
      {"/plain", false, nullptr, nullptr, nullptr, 0},
      {"text/plain; charset", false, nullptr, nullptr, nullptr, 0},
      {"text/plain; charset=\"open", false, nullptr, nullptr, nullptr, 0},
      {"text/plain junk", false, nullptr, nullptr, nullptr, 0},
      {"text/plain (unclosed", false, nullptr, nullptr, nullptr, 0},
      {"te xt/plain", false, nullptr, nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // The preset value shows whether a failed parse touches its output.
    UniString type = UniString::CreateFromAscii("unchanged"), subtype;
    INetContentTypeParameterList params;
    ASSERT_EQ(INetContentTypes::parse(UniString::CreateFromAscii(c.in), type, subtype, &params), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(type.EqualsAscii("unchanged"));
      // Rejected rows hold null pointers for the expected texts, so the checks below must not run
      // for them.
      continue;
    }
    EXPECT_TRUE(type.EqualsAscii(c.type));
    EXPECT_TRUE(subtype.EqualsAscii(c.subtype));
    EXPECT_EQ(params.Count(), c.count);
    // Asked for in capitals to show that the lookup ignores case. The stored name is in lower
    // case, while the value keeps its own, as in "UTF-8".
    const INetContentTypeParameter* cs = params.find("CHARSET");
    if (c.charset) {
      ASSERT_NE(cs, nullptr);
      EXPECT_TRUE(cs->m_sValue.EqualsAscii(c.charset));
      EXPECT_EQ(S(cs->m_sAttribute), "charset");
    } else {
      EXPECT_EQ(cs, nullptr);
    }
  }
  UniString type, subtype;
  INetContentTypeParameterList params;
  ASSERT_TRUE(INetContentTypes::parse(UniString::CreateFromAscii("multipart/mixed; boundary=\"a;b=c\\\"d\""), type,
                                      subtype, &params));
  // Inside quotes ";" and "=" do not split, and the backslash before the inner quote is dropped.
  EXPECT_TRUE(params.find("boundary")->m_sValue.EqualsAscii("a;b=c\"d"));
  // The parameter list may be left out.
  EXPECT_TRUE(INetContentTypes::parse(UniString::CreateFromAscii("text/plain"), type, subtype));
}
