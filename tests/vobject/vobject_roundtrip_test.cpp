// Parse, write and parse again: the tree read back equals the tree first
// read, over samples shaped like the exports of phones and desktop programs;
// and values built in memory read back exactly as they were written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "vobject_test_util.h"

namespace {

using vot::ErrorLog;
using vot::Parse;
using vot::Text;
using vot::Tree;
using vot::Write;

// Joins lines with the given line end.
std::string Join(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string out;
  // The last line gets a line end as well, and an empty element becomes an empty line, which is
  // how the phone card marks the end of its photo data.
  for (const auto& line : lines) out += line + eol;
  return out;
}

struct Sample {
  // Shown when a check fails; the test names use the index.
  const char* name;
  std::string text;
  int objects; // top-level objects expected
};

// SampleValuesReadAsExpected picks samples by position (0, 1, 3 and 5), so new ones belong at the
// end. Each sample has to parse without a single error message, since the round trip checks the
// log too.
std::vector<Sample> Samples() {
  return {
      {"phone card: UTF-8 quoted-printable name, folded base64 photo",
       Join({"BEGIN:VCARD", "VERSION:2.1",
             "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg;;;",
             "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=B6rg M=C3=BCller",
             "TEL;CELL;PREF:+49 170 1234567", "TEL;HOME;VOICE:+49 30 555123", "TEL;WORK;FAX:+49 30 555124",
             "EMAIL;INTERNET:joerg@example.org", "X-IRMC-LUID:0002000000A1",
             "PHOTO;ENCODING=BASE64;TYPE=JPEG:",
             " pU3KGCUwux1tEyze1iN7LtkeP3IfyxlxF0SU1kk8nVw0YL4xIB5p/tqg7ui5mX9cfCmZ",
             " /a/lkyU81lSvTfrXFCegrrP+6SMvivIhH57kkcWxC+y1Vjv8Hm+TQn7LyP4pVeXNjkbc",
             " jtS3wnZNKlpNdncG+F2GkAJK1r2jQBvpyMvMyTX2zR9hImrhUziuGjQATTO6DSRq", "", "END:VCARD"}),
       1},
      {"desktop card: full name, address, label and a multi-line note",
       Join({"BEGIN:VCARD", "VERSION:2.1", "N:Smith;Anna;Marie;Dr.;PhD", "FN:Dr. Anna Marie Smith PhD",
             "ORG:Example Corp;Research", "TITLE:Lead Scientist", "TEL;WORK;VOICE:(555) 010-2000",
             "TEL;HOME;VOICE:(555) 010-3000",
             "ADR;WORK:;;1 Main Street;Springfield;IL;62701;United States of America",
             "LABEL;WORK;ENCODING=QUOTED-PRINTABLE:1 Main Street=0D=0ASpringfield, IL 62701=0D=0AUnited States "
             "of America",
             "URL;WORK:http://www.example.com/", "EMAIL;PREF;INTERNET:anna.smith@example.com",
             "NOTE;ENCODING=QUOTED-PRINTABLE:First line=0D=0A=", "Second line, a = sign: =3D=0D=0A=", "Third",
             "REV:20240115T101500Z", "END:VCARD"}),
       1},
      {"address-book card: grouped items with labels",
       Join({"BEGIN:VCARD", "VERSION:2.1", "N:Appleseed;Jo;;;", "FN:Jo Appleseed",
             "item1.EMAIL;type=INTERNET;type=pref:jo@example.net", "item1.X-ABLabel:_$!<HomePage>!$_",
             "item2.TEL:555-0100", "item2.X-ABLabel:Pager", "a.b.c.X-DEEP:three groups",
             "X-ABUID:5AD3D8E1-1111-2222-3333-444455556666\\:ABPerson", "END:VCARD"}),
       1},
      {"two cards: folding, escaped semicolons, a base64 block without an empty line",
       Join({"BEGIN:VCARD", "VERSION:2.1", "N:O'Brien\\; Jr.;Sean", "FN:Sean O'Brien",
             "NOTE:This note is long enough that the exporting program folded it onto",
             "  a second line and then", " onto a third.", "CATEGORIES:Friends;Work;;Golf", "END:VCARD",
             "BEGIN:VCARD", "VERSION:2.1", "FN:Logo Inc", "LOGO;ENCODING=BASE64;TYPE=GIF:",
             "    wEyBsbryPjv57vX3nytJNK+H9VILablLDZguhbtVtnKocmN6zXRm/A==", "END:VCARD"}),
       2},
      {"desktop calendar: time zone, recurrence, alarms, attendees",
       Join({"BEGIN:VCALENDAR", "PRODID:-//Example Desktop//Calendar 9.0//EN", "VERSION:1.0", "TZ:+01:00",
             "DAYLIGHT:TRUE;+02;20240331T010000Z;20241027T010000Z;CET;CEST", "BEGIN:VEVENT",
             "UID:040000008200E00074C5B7101A82E00800000000", "DTSTART:20240610T080000Z", "DTEND:20240610T090000Z",
             "SUMMARY;ENCODING=QUOTED-PRINTABLE:Team meeting =E2=80=93 weekly",
             "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:Agenda:=0D=0A1. Status=0D=0A2. Plans=0D=0A=",
             "3. Any other business", "LOCATION:Room 4.12", "CATEGORIES:Business;Meeting", "CLASS:PUBLIC",
             "PRIORITY:2", "RRULE:W1 MO #10", "EXDATE:20240617T080000Z;20240624T080000Z",
             "AALARM:20240610T075000Z;PT5M;2;bell.wav", "DALARM:20240610T075000Z;;;Team meeting",
             "ATTENDEE;ROLE=ORGANIZER;STATUS=CONFIRMED:MAILTO:boss@example.com",
             "ATTENDEE;ROLE=ATTENDEE;STATUS=NEEDS ACTION;RSVP=YES:MAILTO:dev@example.com",
             "X-MICROSOFT-CDO-BUSYSTATUS:BUSY", "TRANSP:0", "END:VEVENT", "BEGIN:VTODO", "SUMMARY:Write report",
             "DUE:20240614T170000Z", "STATUS:NEEDS ACTION", "PRIORITY:1", "END:VTODO", "END:VCALENDAR"}),
       1},
      {"phone calendar: LF line ends, lower-case hexadecimal, local times",
       Join({"BEGIN:VCALENDAR", "VERSION:1.0", "BEGIN:VEVENT",
             "SUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Caf=c3=a9 with Ren=c3=a9e", "DTSTART:20240301T120000",
             "DTEND:20240301T130000", "X-EPOCAGENDAENTRYTYPE:APPOINTMENT", "CLASS:PRIVATE", "SEQUENCE:0",
             "X-METHOD:NONE", "LAST-MODIFIED:20240228T201500Z", "X-SYMBIAN-LUID:42", "END:VEVENT", "BEGIN:VEVENT",
             "SUMMARY:Birthday", "DTSTART:20240405T000000", "X-EPOCAGENDAENTRYTYPE:ANNIVERSARY", "RRULE:YM1 4 #0",
             "END:VEVENT", "END:VCALENDAR"},
            "\n"),
       1},
      {"this server's own export: keyed attendee groups and a mail alarm",
       Join({"BEGIN:VCALENDAR", "PRODID:-//Zor Tandrel, Inc.//NONSGML Wendamo 5.1//EN", "VERSION:1.0",
             "BEGIN:VEVENT", "X-TIMEZONEUID:Europe/Berlin", "UID:abc-1",
             "ATTENDEE;ROLE=OWNER;X-KEY=K0:MAILTO:a@example.org", "X-NAME;X-KEY=K0:Ann",
             "X-UPDATECALENDAR;X-KEY=K0:FALSE", "SUMMARY:Lunch", "X-DAYEVENT:FALSE", "START:20240102T110000Z",
             "DTSTART:20240102T110000Z", "DTEND:20240102T120000Z",
             "MALARM:20240102T104500Z;;;ann@example.org;Lunch", "URL;X-KEY=K1:", "END:VEVENT", "END:VCALENDAR"}),
       1},
      {"organiser card: vCard 3.0 style parameters in a 2.1 file, CR line ends",
       Join({"BEGIN:VCARD", "VERSION:2.1", "TEL;TYPE=WORK;TYPE=VOICE:+1-555-0100", "TEL;TYPE=CELL:+1-555-0101",
             "EMAIL;TYPE=INTERNET;X-EVOLUTION-UI-SLOT=1:x@example.com", "X-EVOLUTION-FILE-AS:Doe\\, John",
             "NOTE;CHARSET=ISO-8859-1:Gr\xfc\xdf" "e, \xe9t\xe9", "END:VCARD"},
            "\r"),
       1},
  };
}

class RoundTrip : public ::testing::TestWithParam<Sample> {};

// The written text is not compared with the sample, because writing may change it: the empty entry
// in CATEGORIES:Friends;Work;;Golf is already lost on reading. Instead the trees have to match,
// and writing the second tree has to give the same text again.
TEST_P(RoundTrip, SameTreeAfterWriting) {
  const Sample& sample = GetParam();
  ErrorLog log;
  vot::List first = Parse(sample.text);
  ASSERT_NE(first.get(), nullptr) << sample.name;
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(log.messages().empty()) << sample.name << ": " << log.messages().front();
  int objects = 0;
  // Top-level objects form a linked list; the sample with two cards gives 2, the others 1.
  for (VObject* o = first.get(); o; o = nextVObjectInList(o)) ++objects;
  EXPECT_EQ(objects, sample.objects);
  std::string written = Write(first.get());
  vot::List second = Parse(written);
  EXPECT_EQ(Tree(second.get()), Tree(first.get())) << sample.name << "\n" << written;
  EXPECT_EQ(Write(second.get()), written);
  // The same log is still collecting, so this covers the second parse: the writer's output must be
  // free of bad lines.
  EXPECT_TRUE(log.messages().empty()) << sample.name;
}

INSTANTIATE_TEST_SUITE_P(Samples, RoundTrip, ::testing::ValuesIn(Samples()),
                         [](const auto& info) { return "Sample" + std::to_string(info.index); });

// A value misread the same way twice would pass the round trip, so this test pins some values to
// what the samples mean.
TEST(RoundTrip, SampleValuesReadAsExpected) {
  std::vector<Sample> samples = Samples();
  vot::List phone = Parse(samples[0].text);
  VObject* n = vot::Child(phone.get(), "N");
  EXPECT_EQ(Text(vot::Child(n, "F")), "M\xc3\xbcller");
  VObject* photo = vot::Child(phone.get(), "PHOTO");
  // The photo is 200 base64 characters on three folded lines without padding: 200 / 4 * 3 = 150
  // bytes.
  EXPECT_EQ(vObjectLongValue(vot::Child(photo, "DATASIZE")), 150u);
  vot::List desktop = Parse(samples[1].text);
  // The equals sign before a line end joins the lines, while =0D=0A becomes a real line break. The
  // bare "= " in the middle is no escape and stays, and =3D decodes to a second equals sign.
  EXPECT_EQ(Text(vot::Child(desktop.get(), "NOTE")), "First line\r\nSecond line, a = sign: =\r\nThird");
  VObject* adr = vot::Child(desktop.get(), "ADR");
  // ADR starts with two empty values, which still count, so the postal code is the sixth value and
  // the country the seventh.
  EXPECT_EQ(Text(vot::Child(adr, "PC")), "62701");
  EXPECT_EQ(Text(vot::Child(adr, "C")), "United States of America");
  vot::List folded = Parse(samples[3].text);
  // Unfolding removes the line end but keeps the blanks after it: the line folded with two blanks
  // gives "onto  a" and the one with a single blank gives "then onto".
  EXPECT_EQ(Text(vot::Child(folded.get(), "NOTE")),
            "This note is long enough that the exporting program folded it onto  a second line and then onto a "
            "third.");
  EXPECT_EQ(Text(vot::Child(vot::Child(folded.get(), "N"), "F")), "O'Brien; Jr.");
  VObject* logo = vot::Child(nextVObjectInList(folded.get()), "LOGO");
  // The data is 56 characters ending in two padding signs: 56 / 4 * 3 - 2 = 40 bytes. It has no
  // empty line after it, so END:VCARD must end it.
  EXPECT_EQ(vObjectLongValue(vot::Child(logo, "DATASIZE")), 40u);
  vot::List calendar = Parse(samples[5].text);
  VObject* event = vot::Child(calendar.get(), "VEVENT");
  // The literal is split before the last e, which would otherwise be taken as another digit of the
  // hexadecimal escape.
  EXPECT_EQ(Text(vot::Child(event, "SUMMARY")), "Caf\xc3\xa9 with Ren\xc3\xa9" "e");
}

// Values built in memory, with every character that matters to the text
// form, read back exactly (an empty text reads as no value).
std::string RandomText(std::mt19937& rng) {
  // Holds the separators, the escape characters and the line ends, plus the letters of BEGIN and
  // VCARD, so that a value can resemble the start of an object. A NUL must stay out, because the
  // values are passed on as C strings.
  static const std::string alphabet = std::string("ab ;\\=:\t\r\nBEGINVCARD.\xe9\x01", 22);
  // The length starts at 1, since an empty text could not be told from a missing value after
  // reading.
  std::uniform_int_distribution<size_t> length(1, 12), pick(0, alphabet.size() - 1);
  std::string out;
  for (size_t n = length(rng); n; --n) out += alphabet[pick(rng)];
  return out;
}

TEST(RoundTrip, WrittenValuesReadBackExactly) {
  // The fixed seed repeats the same values on each run with a given standard library, so a failing
  // round can be reproduced.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string own = RandomText(rng), field = RandomText(rng), other = RandomText(rng);
    // Owns the whole tree: the properties added below hang from the card and are held as plain
    // pointers.
    vot::Node card(newVObject("VCARD"));
    setVObjectStringZValue(addProp(card.get(), "NOTE"), own.c_str());
    VObject* n = addProp(card.get(), "N");
    setVObjectStringZValue(addProp(n, "F"), field.c_str());
    setVObjectStringZValue(addProp(n, "G"), other.c_str());
    VObject* adr = addProp(card.get(), "ADR");
    setVObjectStringZValue(addProp(adr, "STREET"), other.c_str());
    // ADR now has both a field and a value of its own. On reading, an own value comes from what
    // follows the last field, so the text has to keep the places of the unused fields in between.
    setVObjectStringZValue(adr, own.c_str());
    VObject* begin = addProp(card.get(), "BEGIN");
    // BEGIN:VCARD would open an object, so this value starts just like one and must still come
    // back as the text of a property.
    setVObjectStringZValue(begin, ("VCARD" + own).c_str());
    std::string written = Write(card.get());
    // Made anew in each round, and after the write, so it holds the messages of this parse alone.
    ErrorLog log;
    vot::List back = Parse(written);
    ASSERT_NE(back.get(), nullptr) << written;
    ASSERT_TRUE(log.messages().empty()) << written;
    // Adds the written text to the checks below; the two above come earlier and print it
    // themselves.
    SCOPED_TRACE(written);
    EXPECT_EQ(Text(vot::Child(back.get(), "NOTE")), own);
    VObject* n2 = vot::Child(back.get(), "N");
    EXPECT_EQ(Text(vot::Child(n2, "F")), field);
    EXPECT_EQ(Text(vot::Child(n2, "G")), other);
    VObject* adr2 = vot::Child(back.get(), "ADR");
    EXPECT_EQ(Text(vot::Child(adr2, "STREET")), other);
    EXPECT_EQ(Text(adr2), own);
    EXPECT_EQ(Text(vot::Child(back.get(), "BEGIN")), "VCARD" + own);
    // The EXPECT checks do not end the loop, so without this one defect could be reported in
    // thousands of rounds.
    if (HasFailure()) break;
  }
}

}  // namespace
