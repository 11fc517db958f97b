// The text parser: grammar, value readers, recovery from bad lines, progress
// and the file entry points.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "vobject/parser.h"
#include "vobject_test_util.h"

namespace {

using vot::DumpList;
using vot::ErrorLog;
using vot::Parse;
using vot::Text;

// The list returned by Parse lives until the end of the full expression, long enough for DumpList
// to walk it. Text without a complete object dumps as an empty string.
std::string DumpOf(const std::string& text) { return DumpList(Parse(text).get()); }

// The body brings its own line ends. The frame adds 13 + 11 = 24 bytes, which the sizes in the
// progress test depend on.
std::string Card(const std::string& body) { return "BEGIN:VCARD\r\n" + body + "END:VCARD\r\n"; }

// The values of N go to its fields in order, so Doe becomes F and John becomes G, and N itself
// keeps no value.
TEST(Parser, CardWithStructuredName) {
  EXPECT_EQ(DumpOf("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;John\r\nEND:VCARD\r\n"),
            "VCARD\n"
            "    VERSION=\"2.1\"\n"
            "    N\n"
            "        F=\"Doe\"\n"
            "        G=\"John\"\n");
}

// Each row: input text, expected dump.
struct Case {
  // Goes into the failure message; the test names use the row's index instead.
  const char* what;
  // A std::string rather than a C string because one row holds a NUL byte, built with the explicit
  // length 8.
  std::string text;
  std::string dump;
};

// Holds no state of its own; the three tables below all run through the one test body.
class ParserCases : public ::testing::TestWithParam<Case> {};

TEST_P(ParserCases, Dump) { EXPECT_EQ(DumpOf(GetParam().text), GetParam().dump) << GetParam().what; }

// Empty values still use up their field: in ADR:;;Main Street;Springfield the first two are left
// out and the third lands in STREET. N has five fields, so of a;b;c;d;e;f;g the last two become
// its own value, f;g. Parameter aliases are stored under the full name, QP as QUOTED-PRINTABLE and
// cid as CONTENT-ID.
INSTANTIATE_TEST_SUITE_P(
    Values, ParserCases,
    ::testing::Values(
        Case{"begin and end in lower case with blanks around the colon",
             "begin : vcard\r\nFN:X\r\nend\t:  vcard \r\n", "VCARD\n    FN=\"X\"\n"},
        Case{"an unknown object is a property named BEGIN",
             "BEGIN:VCALENDAR\r\nBEGIN:VJOURNAL\r\nEND:VJOURNAL\r\nEND:VCALENDAR\r\n",
             "VCALENDAR\n    BEGIN=\"VJOURNAL\"\n    END=\"VJOURNAL\"\n"},
        Case{"a folded value joins with one space",
             Card("NOTE:first part\r\n second part\r\n"), "VCARD\n    NOTE=\"first part second part\"\n"},
        Case{"a fold right after the colon", Card("NOTE:\r\n  folded\r\n"), "VCARD\n    NOTE=\"folded\"\n"},
        Case{"empty values of a list are left out", Card("CATEGORIES:A;;B\r\n"),
             "VCARD\n    CATEGORIES=\"A;B\"\n"},
        Case{"empty fields are left out", Card("ADR:;;Main Street;Springfield\r\n"),
             "VCARD\n    ADR\n        STREET=\"Main Street\"\n        L=\"Springfield\"\n"},
        Case{"values past the last field join the own value", Card("N:a;b;c;d;e;f;g\r\n"),
             "VCARD\n    N=\"f;g\"\n        F=\"a\"\n        G=\"b\"\n        ADDN=\"c\"\n"
             "        NPRE=\"d\"\n        NSUF=\"e\"\n"},
        Case{"an escaped semicolon stays in its field", Card("N:Doe\\; Jr;John\r\n"),
             "VCARD\n    N\n        F=\"Doe; Jr\"\n        G=\"John\"\n"},
        Case{"a value list continues on a folded line after a semicolon",
             Card("ADR:;;Street;\r\n Town\r\n"), "VCARD\n    ADR\n        STREET=\"Street\"\n        L=\"Town\"\n"},
        Case{"colons and equals signs are text", Card("URL:http://x.example/?a=b\r\n"),
             "VCARD\n    URL=\"http://x.example/?a=b\"\n"},
        Case{"a byte 0xFF is an ordinary character", Card("FN:a\xff" "b\r\n"), "VCARD\n    FN=\"a\xff" "b\"\n"},
        Case{"NUL bytes are dropped", Card(std::string("FN:a\0b\r\n", 8)), "VCARD\n    FN=\"ab\"\n"},
        Case{"groups, parameters with and without values, aliases",
             Card("item1.TEL;WORK;type=home;QP;cid=x:+1\r\n"),
             "VCARD\n    TEL=\"+1\"\n        Grouping=\"item1\"\n        WORK\n        type=\"HOME\"\n"
             "        QUOTED-PRINTABLE\n        CONTENT-ID=\"x\"\n"},
        Case{"a parameter value may start with a digit or a quote",
             Card("X-ZQ;X-COUNT=2;CHARSET=\"utf-8\":v\r\n"),
             "VCARD\n    X-ZQ=\"v\"\n        X-COUNT=\"2\"\n        CHARSET=\"\"utf-8\"\"\n"},
        Case{"LF, CR and LF CR line ends", "BEGIN:VCARD\nFN:a\rNOTE:b\n\rEND:VCARD",
             "VCARD\n    FN=\"a\"\n    NOTE=\"b\"\n"},
        Case{"a UTF-8 byte-order mark is skipped", "\xEF\xBB\xBF" + Card("FN:x\r\n"), "VCARD\n    FN=\"x\"\n"},
        Case{"a calendar with an event, a to-do and its own properties",
             "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:S\r\nEND:VEVENT\r\n"
             "BEGIN:VTODO\r\nDUE:20240101T000000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n",
             "VCALENDAR\n    VERSION=\"1.0\"\n    VEVENT\n        SUMMARY=\"S\"\n    VTODO\n"
             "        DUE=\"20240101T000000Z\"\n"},
        Case{"an alarm's fields", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDALARM:20240101T090000Z;;2;Wake\r\n"
             "END:VEVENT\r\nEND:VCALENDAR\r\n",
             "VCALENDAR\n    VEVENT\n        DALARM\n            RUNTIME=\"20240101T090000Z\"\n"
             "            REPEATCOUNT=\"2\"\n            DISPLAYSTRING=\"Wake\"\n"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// An equals sign at the end of a line joins it to the next, and a blank that opens the next line
// is kept: "x=" and " y" give "x y". Fields are split at bare semicolons only, so in Hans=3B\;x
// both the encoded and the escaped semicolon stay in G, which reads Hans;;x. An equals sign
// without two hexadecimal digits is plain text. The decoding ends with its property, which is why
// FN keeps a=3D as it is.
INSTANTIATE_TEST_SUITE_P(
    QuotedPrintable, ParserCases,
    ::testing::Values(
        Case{"escapes and a soft line break",
             Card("NOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0Ab=\r\nc\r\n"), "VCARD\n    NOTE=\"a\r\n            bc\"\n"
             "        ENCODING=\"QUOTED-PRINTABLE\"\n"},
        Case{"lower-case hexadecimal is decoded", Card("NOTE;QP:it=e2=80=99s =3d =3D\r\n"),
             "VCARD\n    NOTE=\"it\xe2\x80\x99s = =\"\n        QUOTED-PRINTABLE\n"},
        Case{"a bad escape stays as text and the card goes on",
             Card("NOTE;ENCODING=QUOTED-PRINTABLE:50=G1 =4 x=\r\n y\r\nFN:after\r\n"),
             "VCARD\n    NOTE=\"50=G1 =4 x y\"\n        ENCODING=\"QUOTED-PRINTABLE\"\n    FN=\"after\"\n"},
        Case{"quoted-printable fields of a structured property",
             Card("N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=84rger;Hans=3B\\;x\r\n"),
             "VCARD\n    N\n        CHARSET=\"UTF-8\"\n        ENCODING=\"QUOTED-PRINTABLE\"\n"
             "        F=\"\xc3\x84rger\"\n        G=\"Hans;;x\"\n"},
        Case{"quoted-printable keeps leading blanks; the next line is plain again",
             Card("NOTE;QP;QP: x\r\nFN:a=3D\r\n"),
             "VCARD\n    NOTE=\" x\"\n        QUOTED-PRINTABLE\n        QUOTED-PRINTABLE\n    FN=\"a=3D\"\n"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Reading resumes at the line after a bad one, so the properties around it survive. In the row
// about name parts, "X-A;B=" ends with its line and is lost, yet C:2 below it is read; "TEL;WORK;"
// goes on because its next line starts with a blank. Parameters named DATASIZE, Grouping or like a
// field are dropped, as the tree uses children of those names for the data's size, the groups and
// the field values. An open event is closed by the end of its calendar, but an open top-level
// object is discarded.
INSTANTIATE_TEST_SUITE_P(
    Recovery, ParserCases,
    ::testing::Values(
        Case{"a line starting with a digit is skipped", Card("FN:a\r\n1BAD:x\r\nNOTE:b\r\n"),
             "VCARD\n    FN=\"a\"\n    NOTE=\"b\"\n"},
        Case{"a line without a colon is dropped", Card("FN:a\r\nBROKEN LINE\r\nNOTE:b\r\n"),
             "VCARD\n    FN=\"a\"\n    NOTE=\"b\"\n"},
        Case{"a name part ends with its line, folds aside",
             Card("END\r\n:VEVENT\r\nTEL;WORK;\r\n VOICE:1\r\nX-A;B=\r\nC:2\r\nX-B;C=\r\n9X:3\r\n"),
             "VCARD\n    TEL=\"1\"\n        WORK\n        VOICE\n    C=\"2\"\n"},
        Case{"a property named like an object type is a bad line",
             Card("VEVENT:x\r\ng.VCARD;A=1:y\r\nFN:a\r\n"), "VCARD\n    FN=\"a\"\n"},
        Case{"a parameter named like a field is dropped", Card("ADR;R;HOME;street=x:;;S\r\n"),
             "VCARD\n    ADR\n        HOME\n        STREET=\"S\"\n"},
        Case{"a DATASIZE parameter is dropped: only the data sets the size",
             Card("PHOTO;DATASIZE=100000;ENCODING=BASE64:\r\n    AAAA\r\n\r\nNOTE;DATASIZE=2:b\r\n"),
             "VCARD\n    PHOTO=[raw data]\n        ENCODING=\"BASE64\"\n        DATASIZE=3\n"
             "    NOTE=\"b\"\n"},
        Case{"a Grouping parameter is dropped: only the name sets groups",
             Card("TEL;Grouping:1\r\na.TEL;WORK;grouping=x:2\r\n"),
             "VCARD\n    TEL=\"1\"\n    TEL=\"2\"\n        Grouping=\"a\"\n        WORK\n"},
        Case{"a bad parameter loses only its line", Card("TEL;=x:1\r\nTEL;A=;B:2\r\nNOTE:b\r\n"),
             "VCARD\n    NOTE=\"b\"\n"},
        Case{"junk between objects is skipped", Card("FN:a\r\n") + "junk:here\r\n" + Card("FN:b\r\n"),
             "VCARD\n    FN=\"a\"\nVCARD\n    FN=\"b\"\n"},
        Case{"an object still open at the end is dropped", Card("FN:a\r\n") + "BEGIN:VCARD\r\nFN:b\r\n",
             "VCARD\n    FN=\"a\"\n"},
        Case{"END of the calendar closes an event left open",
             "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:a\r\nEND:VCALENDAR\r\n",
             "VCALENDAR\n    VEVENT\n        SUMMARY=\"a\"\n"},
        Case{"an END that matches nothing and a nested card are ignored",
             Card("END:VEVENT\r\nBEGIN:VCARD\r\nFN:a\r\n"), "VCARD\n    FN=\"a\"\n"},
        Case{"an event outside a calendar is not read", "BEGIN:VEVENT\r\nSUMMARY:a\r\nEND:VEVENT\r\n", ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The card is never closed, so nothing of it is returned, not even the complete VERSION line. A
// missing line end alone does no harm after END:VCARD, as a row of the first table shows. The last
// check calls Parse_MIME directly to pass a null pointer with length zero.
TEST(Parser, LastItemWithoutLineEndFails) {
  EXPECT_EQ(Parse("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe").get(), nullptr);
  EXPECT_EQ(Parse("").get(), nullptr);
  EXPECT_EQ(Parse_MIME(nullptr, 0), nullptr);
}

TEST(Parser, ErrorsAreReportedWithTheirLine) {
  ErrorLog log;
  vot::List list = Parse(Card("FN:a\r\n1BAD\r\nNOTE:b\r\n") + "BEGIN:VCARD\r\n");
  EXPECT_NE(list.get(), nullptr);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"parse error at line 3", "parse error at line 7"}));
}

// AAEC decodes to the bytes 0, 1, 2 and /w== to the single byte 0xFF, four in all. The empty line
// ends the data, and FN shows that normal reading resumes there.
TEST(Parser, Base64) {
  std::string b64 = "PHOTO;ENCODING=BASE64;TYPE=GIF:\r\n    AAEC\r\n    /w==\r\n\r\n";
  vot::List list = Parse(Card(b64 + "FN:after\r\n"));
  ASSERT_NE(list.get(), nullptr);
  VObject* photo = vot::Child(list.get(), "PHOTO");
  // Has to stop the test on failure: the code below reads the value as a byte buffer.
  ASSERT_EQ(vObjectValueType(photo), VCVT_RAW);
  EXPECT_EQ(vObjectLongValue(vot::Child(photo, "DATASIZE")), 4u);
  auto* bytes = static_cast<const unsigned char*>(vObjectAnyValue(photo));
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(Text(vot::Child(list.get(), "FN")), "after");
}

TEST(Parser, Base64EndsWhereTheDataEnds) {
  // No empty line after the data (as some phones write it), data on the
  // colon's line, and a last group without padding.
  vot::List list = Parse(Card("PHOTO;BASE64:AAEC\r\nAAE\r\nFN:after\r\n"));
  ASSERT_NE(list.get(), nullptr);
  // AAEC gives 00 01 02 and the short group AAE gives 00 01, five bytes, which DATASIZE repeats.
  // The FN line ends the data and must still be read as a property. The number after # depends on
  // the kind of value: 0 for none, 2 for text, 4 for the size and 5 for raw bytes.
  EXPECT_EQ(vot::Tree(list.get()),
            "VCARD #0\n  PHOTO #5 0001020001\n    BASE64 #0\n    DATASIZE #4 5\n  FN #2 \"after\"\n");
}

// The property and its parameters stay, but without a value or a DATASIZE. The valid data line
// that follows is skipped together with the bad one and causes no second error.
TEST(Parser, BadBase64LosesOnlyItsValue) {
  ErrorLog log;
  vot::List list = Parse(Card("PHOTO;ENCODING=BASE64:not*base64\r\n    AAAA\r\n\r\nFN:after\r\n"));
  ASSERT_NE(list.get(), nullptr);
  EXPECT_EQ(DumpList(list.get()), "VCARD\n    PHOTO\n        ENCODING=\"BASE64\"\n    FN=\"after\"\n");
  EXPECT_EQ(log.messages(), std::vector<std::string>{"parse error at line 2"});
}

// The handler is a plain function without a context argument, so it finds its list through this
// pointer. Set the pointer before registering the handler, and unregister the handler before the
// list goes out of scope.
std::vector<std::pair<unsigned long, unsigned long>>* progress_calls;
void RecordProgress(unsigned long position, unsigned long length) {
  progress_calls->push_back({position, length});
}

// The parsed tree is dropped at once, as the reports are all that matters here. The handler is
// cleared before returning because it writes to a local vector.
std::vector<std::pair<unsigned long, unsigned long>> ProgressOf(const std::string& text) {
  std::vector<std::pair<unsigned long, unsigned long>> calls;
  progress_calls = &calls;
  registerMimeProgressHandler(RecordProgress);
  vot::Parse(text);
  registerMimeProgressHandler(nullptr);
  return calls;
}

// A position is the number of bytes already read, so the first report is 0. The small card has 30
// bytes and gets 31 reports, 0 to 30.
TEST(Parser, ProgressBeforeBytes) {
  std::string small = Card("FN:x\r\n");  // below 64 bytes: every position and the end
  auto calls = ProgressOf(small);
  ASSERT_EQ(calls.size(), small.size() + 1);
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], std::make_pair(i, small.size()));

  // From 64 bytes on, reports come at multiples of 64. After 192 the next would be 256, which lies
  // past the end at 231.
  std::string big = Card("NOTE:" + std::string(200, 'n') + "\r\n");
  ASSERT_EQ(big.size(), 231u);  // not a multiple of 64: no report at the end
  calls = ProgressOf(big);
  EXPECT_EQ(calls, (std::vector<std::pair<unsigned long, unsigned long>>{
                       {0, 231}, {64, 231}, {128, 231}, {192, 231}}));

  std::string even = Card("NOTE:" + std::string(97, 'n') + "\r\n");
  ASSERT_EQ(even.size(), 128u);  // a multiple of 64: the end is reported too
  calls = ProgressOf(even);
  EXPECT_EQ(calls, (std::vector<std::pair<unsigned long, unsigned long>>{{0, 128}, {64, 128}, {128, 128}}));
}

TEST(Parser, FromStreamAndFile) {
  std::string path = std::string(CX_BINARY_DIR) + "/vobject_parser_input.vcf";
  FILE* fp = fopen(path.c_str(), "w+");
  ASSERT_NE(fp, nullptr);
  // The prefix is 8 bytes long, so the seek to 8 lands exactly on BEGIN. Flushing or seeking is
  // required between writing to and reading from the same stdio stream.
  fputs(("skip me\n" + Card("FN:file\r\n")).c_str(), fp);
  fflush(fp);
  fseek(fp, 8, SEEK_SET);  // from the current position
  std::vector<std::pair<unsigned long, unsigned long>> calls;
  progress_calls = &calls;
  registerMimeProgressHandler(RecordProgress);
  vot::List list(Parse_MIME_FromFile(fp));
  registerMimeProgressHandler(nullptr);
  ASSERT_NE(list.get(), nullptr);
  EXPECT_EQ(Text(vot::Child(list.get(), "FN")), "file");
  ASSERT_FALSE(calls.empty());
  // The length of a stream is not known beforehand, so ULONG_MAX is reported in its place.
  EXPECT_EQ(calls[0], std::make_pair(0ul, ULONG_MAX));

  // Nothing read: the stream goes back to where the parse began.
  rewind(fp);
  // These 16 bytes overwrite "skip me\n" and the first 8 bytes of the card, "BEGIN:VC". The rest
  // of the card stays in the file, but without its BEGIN it is no object.
  fputs("no objects here\n", fp);
  fflush(fp);
  fseek(fp, 3, SEEK_SET);
  EXPECT_EQ(Parse_MIME_FromFile(fp), nullptr);
  // The position is the 3 set above, neither the start of the file nor its end.
  EXPECT_EQ(ftell(fp), 3);
  // The stream still belongs to the caller after Parse_MIME_FromFile.
  fclose(fp);

  // The path still holds the overwritten text, so opening succeeds and the parse finds nothing.
  list.reset(Parse_MIME_FromFileName(path.c_str()));
  EXPECT_EQ(list.get(), nullptr);
  remove(path.c_str());

  ErrorLog log;
  EXPECT_EQ(Parse_MIME_FromFileName("/nonexistent/zq.vcf"), nullptr);
  // Unlike the parse errors, this message ends with a line feed.
  EXPECT_EQ(log.messages(), std::vector<std::string>{"can't open file '/nonexistent/zq.vcf' for reading\n"});
  EXPECT_STREQ(Parse_Debug("x"), "x");
}

// Repeated BEGIN lines must not need as many END lines: one END for the event and one for the
// calendar complete the object, and the properties are found in the calendar's first VEVENT.
TEST(Parser, HostileNestingAndLongLines) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "BEGIN:VCALENDAR\r\n";
  for (int i = 0; i < 2000; ++i) text += "BEGIN:VEVENT\r\n";
  text += "SUMMARY:" + std::string(100000, 's') + "\r\nCATEGORIES:";
  for (int i = 0; i < 20000; ++i) text += "c;";
  text += "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  vot::List list = Parse(text);
  ASSERT_NE(list.get(), nullptr);
  VObject* event = vot::Child(list.get(), "VEVENT");
  ASSERT_NE(event, nullptr);
  // Neither the long line nor the long list may be cut short.
  EXPECT_EQ(Text(vot::Child(event, "SUMMARY")).size(), 100000u);
  // 20000 letters and the 19999 semicolons between them; the empty value after the last semicolon
  // is left out.
  EXPECT_EQ(Text(vot::Child(event, "CATEGORIES")).size(), 39999u);
}

}  // namespace
