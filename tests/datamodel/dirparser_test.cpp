// The lexing layer of the directory import: content lines, parameters,
// folding, escapes, and text arriving in pieces split anywhere.
#include "datamodel/dirparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/dirimport.h"

namespace {

// Records every value as name[;param[=v,v]]...":"value"/"mark, and every
// malformed line as "!".
class Recorder : public CxDirImport {
 public:
  // Neither a root nor a view is needed, because the overrides below keep the parser's calls here
  // and do not pass them on to the base class.
  Recorder() : CxDirImport(nullptr, nullptr, CxDirImportScope::kAnyContainer) {}

  // Called once for each value, not for each line: "A:x;y" arrives as "A:x/0" and "A:y/1". The
  // mark is 0 when a semicolon ends the value and 1 when a comma or the end of the line does.
  int NewPropertyValue(const kbu::OUString& name, const CxDirImportParameterList& parameters,
                       const kbu::OUString& value, unsigned char mark) override {
    std::string e = name.toUtf8();
    for (uint16_t i = 0; i < parameters.Count(); ++i) {
      const CxDirImportParameter& p = *parameters.GetObject(i);
      e += ";" + p.aName.toUtf8();
      // "=" stands before the first value and "," before later ones, so a parameter without values
      // shows as its bare name.
      for (size_t k = 0; k < p.aValues.size(); ++k) e += (k ? "," : "=") + p.aValues[k].toUtf8();
    }
    e += ":" + value.toUtf8() + "/" + std::to_string(mark);
    events.push_back(e);
    return 0;
  }
  // Kept in the same list as the values, so the tests also check where among them the bad line was
  // reported.
  void MalformedLine() override { events.emplace_back("!"); }

  std::vector<std::string> events;
};

// One parser sees all pieces in order, since a line, a fold or a character may continue in the
// next one. Flush must come last: a final line without a line break is known to be complete only
// then.
std::vector<std::string> Parse(const std::vector<std::string>& pieces) {
  Recorder r;
  CxDirParser parser(&r);
  for (const std::string& p : pieces) parser.PutData(p.data(), p.size());
  parser.Flush();
  return r.events;
}

struct Case {
  const char* what;
  std::string text;
  std::vector<std::string> events;
};

// Both tests below use this table. A fold is CR LF plus a blank or tab, and all of it vanishes:
// "Na\r\n me" becomes "Name". After a lone LF the blank starts a new line. In values \: and \q
// keep their backslash, while in a parameter \: becomes a plain colon.
std::vector<Case> Cases() {
  return {
      {"CR LF lines", "A:b\r\nC:d\r\n", {"A:b/1", "C:d/1"}},
      {"LF lines", "A:b\nC:d\n", {"A:b/1", "C:d/1"}},
      {"fold in a name", "Na\r\n me:val\r\n", {"Name:val/1"}},
      {"fold in a value, tab", "A:va\r\n\tl\r\n", {"A:val/1"}},
      {"two folds in a row", "A:v\r\n \r\n w\r\n", {"A:vw/1"}},
      {"fold in a parameter", "A;p=x\r\n y:v\n", {"A;p=xy:v/1"}},
      {"LF and a blank is no fold", "A:b\n c:d\n", {"A:b/1", " c:d/1"}},
      {"a lone CR is a character", "A:b\rc\r\n", {"A:b\rc/1"}},
      {"value escapes", "A:x\\,y\\;z\\nw\\Nv\\\\u\\:t\\q\n", {"A:x,y;z\nw\nv\\u\\:t\\q/1"}},
      {"a comma splits values", "A:x,y\n", {"A:x/1", "A:y/1"}},
      {"a semicolon splits values", "A:x;y\n", {"A:x/0", "A:y/1"}},
      {"blanks after separators", "A: x,\t y ;  z\n", {"A:x/1", "A:y /0", "A:z/1"}},
      {"empty values", "A:\nB:;\n", {"A:/1", "B:/0", "B:/1"}},
      {"parameters", "A;p=1,2;q;r=x\\:y\\;\\,\\n:v\n", {"A;p=1,2;q;r=x:y;,\n:v/1"}},
      {"blanks after = belong to the value", "A;p= 1; q :v\n", {"A;p= 1;q :v/1"}},
      {"comma in a parameter name", "A;p,q:v\n", {"A;p,q:v/1"}},
      {"= in a parameter value", "A;p=a=b:v\n", {"A;p=a=b:v/1"}},
      {"no escapes in names", "A\\;B:v\n", {"A\\;B:v/1"}},
      {"colon in a value", "A:b:c\n", {"A:b:c/1"}},
      {"last line without a line break", "A:b\nC:d", {"A:b/1", "C:d/1"}},
      {"empty and blank lines", "\n\r\nA:b\n  \n\t\n", {"A:b/1"}},
      {"a line without a colon", "junk\nA:b\nX;p=1\n", {"!", "A:b/1", "!"}},
      {"unfinished last line", "A:b\nno colon", {"A:b/1", "!"}},
      {"multi-byte characters", "N\xc3\xa4me:\xe2\x82\xac \xf0\x9f\x98\x80\n", {"N\xc3\xa4me:\xe2\x82\xac \xf0\x9f\x98\x80/1"}},
      {"malformed UTF-8", "A:\xff\xc3\n", {"A:\xef\xbf\xbd\xef\xbf\xbd/1"}},
      {"truncated UTF-8 at the end", "A:\xe2\x82", {"A:\xef\xbf\xbd/1"}},
  };
}

TEST(DirParser, ContentLines) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Parse({c.text}), c.events);
  }
}

// Whatever the pieces, the result is that of the whole text: every split
// into two and three pieces, and one byte at a time.
TEST(DirParser, PiecesSplitAnywhere) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    const std::string& t = c.text;
    // Both bounds include the end of the text, so pieces may be empty; an empty middle piece gives
    // the splits into two.
    for (size_t i = 0; i <= t.size(); ++i) {
      for (size_t j = i; j <= t.size(); ++j) {
        const auto got = Parse({t.substr(0, i), t.substr(i, j - i), t.substr(j)});
        if (got != c.events) {
          ADD_FAILURE() << "split at " << i << " and " << j;
          // Leaves only the inner loop, so a fault is reported once for each first cut and not for
          // every second one.
          break;
        }
      }
    }
    std::vector<std::string> bytes;
    for (char ch : t) bytes.emplace_back(1, ch);
    EXPECT_EQ(Parse(bytes), c.events);
  }
}

TEST(DirParser, LongValuesArriveWhole) {
  // One unit below, at and above the buffer size, and a length that needs more than three buffers.
  // The same text serves as parameter value and as value, so both must survive the buffer's end.
  for (size_t n : {CxDirParser::kBufferUnits - 1, CxDirParser::kBufferUnits, CxDirParser::kBufferUnits + 1,
                   3 * CxDirParser::kBufferUnits + 17}) {
    std::string value;
    for (size_t i = 0; i < n; ++i) value += static_cast<char>('a' + i % 26);
    const std::string text = "Name;p=" + value + ":" + value + "\r\n";
    const std::vector<std::string> expected = {"Name;p=" + value + ":" + value + "/1"};
    EXPECT_EQ(Parse({text}), expected) << n;
    // In pieces of 1000 bytes.
    std::vector<std::string> pieces;
    for (size_t i = 0; i < text.size(); i += 1000) pieces.push_back(text.substr(i, 1000));
    EXPECT_EQ(Parse(pieces), expected) << n;
  }
}

// However many parameters a line has, none of them reaches the next line,
// and a line never shows more than its count can tell.
TEST(DirParser, ParametersEndWithTheirLine) {
  std::string crowded = "A";
  // 70000 parameters are more than a 16-bit count can hold. The second one is "user=x", which
  // would be noticed if it leaked into line B. How many of them line A reports is left open; only
  // line B is compared.
  for (int i = 0; i < 70000; ++i) crowded += i == 1 ? ";user=x" : ";p";
  Recorder r;
  CxDirParser parser(&r);
  const std::string text = crowded + ":v\nB;q:w\n";
  parser.PutData(text.data(), text.size());
  parser.Flush();
  ASSERT_EQ(r.events.size(), 2u);
  EXPECT_EQ(r.events[1], "B;q:w/1");
}

TEST(DirParser, Utf16Pieces) {
  Recorder r;
  CxDirParser parser(&r);
  const std::u16string text = u"A:\u00e4\r\n b\r\nC:d";
  // Skips the UTF-8 decoding and hands over single UTF-16 units, so the fold is cut at every
  // place. The closing call with no units and a last argument of 1 ends the text, which delivers
  // "C:d".
  for (char16_t c : text) parser.PutData_Impl(&c, 1, 0);
  parser.PutData_Impl(nullptr, 0, 1);
  // The literal is broken before "b" because a hex escape would otherwise take that letter as
  // another digit.
  EXPECT_EQ(r.events, (std::vector<std::string>{"A:\xc3\xa4" "b/1", "C:d/1"}));
}

}  // namespace
