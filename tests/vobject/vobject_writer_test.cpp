// The text writer: exact output bytes, encodings it declares, what it leaves
// out, and fixed and growing buffers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "vobject/writer.h"
#include "vobject_test_util.h"

namespace {

using vot::Node;
using vot::Write;

// Returns the new property, so a caller can hang parameters or fields on it.
VObject* AddText(VObject* o, const char* name, const char* text) {
  VObject* p = addProp(o, name);
  setVObjectStringZValue(p, text);
  return p;
}

// The body must bring its own CRLF after each line, since only the BEGIN and END lines are
// supplied here.
std::string Lines(const std::string& body) { return "BEGIN:VCARD\r\n" + body + "END:VCARD\r\n"; }

TEST(Writer, SmallCard) {
  Node card(newVObject("VCARD"));
  AddText(card.get(), "VERSION", "2.1");
  unsigned long len = 0;
  // A null buffer makes the writer allocate the text, which the caller then releases with free().
  char* text = writeMemVObject(nullptr, &len, card.get());
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n");
  // 13 bytes for the BEGIN line, 13 for VERSION and 11 for END; the terminating NUL is not
  // counted.
  EXPECT_EQ(len, 37u);
  free(text);
}

// Fields come out in a fixed order for each property, and an absent one before the last present
// leaves an empty slot. N has F first and ADDN third, giving "Doe;;X". ORG has five slots, so OUN
// lands second and the own value sixth. HOME is not a field of ADR and becomes a parameter.
TEST(Writer, FieldsUpToTheLastPresent) {
  Node card(newVObject("VCARD"));
  VObject* n = addProp(card.get(), "N");
  AddText(n, "F", "Doe");
  AddText(n, "ADDN", "X");
  VObject* adr = addProp(card.get(), "ADR");
  AddText(adr, "STREET", "Main; Rear");  // a ";" inside a field is escaped
  addProp(adr, "HOME");
  VObject* org = addProp(card.get(), "ORG");
  AddText(org, "OUN", "Unit");
  setVObjectStringZValue(org, "extra");  // an own value goes after all fields
  addProp(card.get(), "N");               // no field present: only the ":"
  EXPECT_EQ(Write(card.get()), Lines("N:Doe;;X\r\nADR;HOME:;;Main\\; Rear\r\nORG:;Unit;;;;extra\r\nN:\r\n"));
}

// A line break inside the text becomes =0A plus a soft break ("=" and CRLF), while one at the very
// end becomes =0A alone. A leading space also forces the encoding, as =20.
TEST(Writer, QuotedPrintableIsDeclaredWhenUsed) {
  Node card(newVObject("VCARD"));
  AddText(card.get(), "NOTE", "a\nb");
  AddText(card.get(), "NOTE", "ab\n");
  AddText(card.get(), "TITLE", " indented");
  EXPECT_EQ(Write(card.get()), Lines("NOTE;ENCODING=QUOTED-PRINTABLE:a=0A=\r\nb\r\n"
                                     "NOTE;ENCODING=QUOTED-PRINTABLE:ab=0A\r\n"
                                     "TITLE;ENCODING=QUOTED-PRINTABLE:=20indented\r\n"));
}

TEST(Writer, DeclaredQuotedPrintableEncodesEverything) {
  Node card(newVObject("VCARD"));
  // Bytes above 0x7F alone need no encoding: written as they are.
  AddText(card.get(), "NOTE", "Caf\xe9 = 5");
  // Declared: "=" and control bytes encoded, high bytes unchanged.
  VObject* marked = AddText(card.get(), "NOTE", "Caf\xe9 = 5\t");
  // The declaration already present is reused, so ENCODING appears once in the output.
  setVObjectStringZValue(addProp(marked, "ENCODING"), "QUOTED-PRINTABLE");
  VObject* alias = AddText(card.get(), "NOTE", "x=y");
  // A bare QP parameter counts as a declaration too: "=" becomes =3D and no ENCODING is added.
  addProp(alias, "QP");
  EXPECT_EQ(Write(card.get()), Lines("NOTE:Caf\xe9 = 5\r\n"
                                     "NOTE;ENCODING=QUOTED-PRINTABLE:Caf\xe9 =3D 5=09\r\n"
                                     "NOTE;QP:x=3Dy\r\n"));
}

// One field that needs encoding switches the whole property, so the parameter stands before the
// colon and not beside the field. The backslash ending F becomes =5C, because written plainly
// before the ";" it would read as an escaped separator.
TEST(Writer, StructuredValuesAreMarkedOnTheProperty) {
  Node card(newVObject("VCARD"));
  VObject* adr = addProp(card.get(), "ADR");
  VObject* street = AddText(adr, "STREET", "Line 1\nLine 2");
  setVObjectStringZValue(addProp(street, "ENCODING"), "QUOTED-PRINTABLE");  // never written
  AddText(adr, "L", "Town");
  VObject* n = addProp(card.get(), "N");
  AddText(n, "F", "back\\");  // a backslash before a separator
  AddText(n, "G", "x");
  EXPECT_EQ(Write(card.get()), Lines("ADR;ENCODING=QUOTED-PRINTABLE:;;Line 1=0A=\r\nLine 2;Town\r\n"
                                     "N;ENCODING=QUOTED-PRINTABLE:back=5C;x\r\n"));
}

// Semicolons in NOTE are escaped one by one, in CATEGORIES not at all. For the text x\;y one
// backslash is added before the ";", and the one already there is not doubled.
TEST(Writer, OwnValueSemicolons) {
  Node card(newVObject("VCARD"));
  AddText(card.get(), "CATEGORIES", "Work;Home");  // a list stays a list
  AddText(card.get(), "NOTE", ";a;;b; c;");
  AddText(card.get(), "NOTE", "x\\;y");
  EXPECT_EQ(Write(card.get()), Lines("CATEGORIES:Work;Home\r\nNOTE:\\;a\\;\\;b\\; c\\;\r\nNOTE:x\\\\;y\r\n"));
}

TEST(Writer, GroupsParametersAndNumbers) {
  Node card(newVObject("VCARD"));
  // The returned object is the TEL property itself, with the group prefix written back in front of
  // its name.
  VObject* tel = addGroup(card.get(), "A.B.TEL");
  setVObjectStringZValue(tel, "+1 555");
  addProp(tel, "WORK");
  setVObjectStringZValue(addProp(tel, "TYPE"), "CELL");
  setVObjectStringZValue(addProp(tel, "X-BAD"), "a:b");  // not a word: left out
  addProp(tel, nullptr);                                 // no name: left out
  setVObjectIntegerValue(addProp(tel, "X-N"), 3);
  // Larger than a signed 32-bit int can hold (2147483647), so a signed conversion would show up as
  // a negative number.
  setVObjectIntegerValue(addProp(card.get(), "X-U"), 4000000000u);
  setVObjectLongValue(addProp(card.get(), "X-L"), 12UL);
  setVObjectStringZValue(addProp(card.get(), nullptr), "nameless");  // left out
  AddText(card.get(), "1X", "not a name");                            // left out
  EXPECT_EQ(Write(card.get()), Lines("A.B.TEL;WORK;TYPE=CELL;X-N=3:+1 555\r\nX-U:4000000000\r\nX-L:12\r\n"));
}

TEST(Writer, RawDataAsBase64) {
  Node card(newVObject("VCARD"));
  // 48 bytes make 16 groups of three, which fill one line of 64 characters; the 49th byte needs a
  // second line of two characters and "==".
  unsigned char bytes[49];
  for (int i = 0; i < 49; ++i) bytes[i] = static_cast<unsigned char>(i * 5);
  VObject* photo = addPropSizedValue(card.get(), "PHOTO", reinterpret_cast<char*>(bytes), sizeof bytes);
  setVObjectStringZValue(addProp(photo, "TYPE"), "GIF");
  std::string out = Write(card.get());
  const std::string head = "BEGIN:VCARD\r\nPHOTO;TYPE=GIF;ENCODING=BASE64:\r\n    ";
  // Fatal on mismatch, because the offsets below are counted from the end of this prefix.
  ASSERT_EQ(out.compare(0, head.size(), head), 0) << out;
  size_t line1 = head.size();
  size_t end1 = out.find("\r\n", line1);
  EXPECT_EQ(end1 - line1, 64u);
  EXPECT_EQ(out.substr(end1, 6), "\r\n    ");
  // Skips the CRLF and the four spaces of indentation.
  size_t line2 = end1 + 6;
  size_t end2 = out.find("\r\n", line2);
  EXPECT_EQ(end2 - line2, 4u);
  EXPECT_EQ(out.substr(line2 + 2, 2), "==");
  // The data line ends with its CRLF, then two empty lines follow before END.
  EXPECT_EQ(out.substr(end2), "\r\n\r\n\r\nEND:VCARD\r\n");
  EXPECT_EQ(out.substr(line1, 8), "AAUKDxQZ");  // 0, 5, 10, 15, 20, 25
}

// Top-level objects are written one after another, and those of an unsupported kind or in the
// wrong place are dropped without failing the rest.
TEST(Writer, OnlyReadableObjects) {
  VObject* list = nullptr;
  VObject* first = newVObject("VCARD");
  AddText(first, "FN", "one");
  addList(&list, first);
  VObject* journal = newVObject("VJOURNAL");
  AddText(journal, "SUMMARY", "skipped");
  addList(&list, journal);
  addList(&list, newVObject("VEVENT"));  // an event only inside a calendar
  VObject* cal = newVObject("VCALENDAR");
  VObject* event = addProp(cal, "VEVENT");
  AddText(event, "SUMMARY", "s");
  addProp(event, "VTODO");         // not inside an event
  addProp(addProp(cal, "X-ZQ"), "VCARD");  // a child named like an object is a parameter
  addList(&list, cal);
  EXPECT_EQ(Write(list), "BEGIN:VCARD\r\nFN:one\r\nEND:VCARD\r\n"
                         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:s\r\nEND:VEVENT\r\nX-ZQ;VCARD:\r\n"
                         "END:VCALENDAR\r\n");
  cleanVObjects(list);
}

// A value that is exactly an object word, in either case, must not directly follow BEGIN: or END:,
// so a ";" is put in between. VJOURNAL and VTODOCARD are not such words and stay unchanged. In ADR
// an extra ";" would shift BOX into the second field, so its first letter is encoded instead: "V"
// is =56.
TEST(Writer, AnObjectWordAfterBegin) {
  Node cal(newVObject("VCALENDAR"));
  AddText(cal.get(), "BEGIN", "VJOURNAL");
  AddText(cal.get(), "BEGIN", "VTODOCARD");
  AddText(cal.get(), "END", "vcard");
  AddText(cal.get(), "BEGIN ", "VEVENT;x");
  VObject* adr = addProp(cal.get(), "ADR");
  addProp(adr, "END");
  setVObjectStringZValue(addProp(adr, "BOX"), "VTODO");
  EXPECT_EQ(Write(cal.get()), "BEGIN:VCALENDAR\r\nBEGIN:VJOURNAL\r\nBEGIN:VTODOCARD\r\nEND:;vcard\r\n"
                              "BEGIN :;VEVENT;x\r\nADR;END;ENCODING=QUOTED-PRINTABLE:=56TODO\r\n"
                              "END:VCALENDAR\r\n");
}

TEST(Writer, FixedBuffers) {
  Node card(newVObject("VCARD"));
  AddText(card.get(), "VERSION", "2.1");
  char buf[64];
  // The length is the capacity on entry and the text length on return. The text has 37 bytes, so
  // 38 is the smallest capacity that succeeds.
  unsigned long len = 37;  // the text needs one more byte for the NUL
  EXPECT_EQ(writeMemVObject(buf, &len, card.get()), nullptr);
  EXPECT_EQ(len, 36u);
  len = 38;
  EXPECT_EQ(writeMemVObject(buf, &len, card.get()), buf);
  EXPECT_EQ(len, 37u);
  EXPECT_STREQ(buf, "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n");
  EXPECT_EQ(writeMemVObject(buf, nullptr, card.get()), nullptr);  // no capacity given
}

TEST(Writer, EmptyListAndGrowth) {
  // Starts nonzero to show that the call stores the length even for an empty list.
  unsigned long len = 99;
  char* text = writeMemVObjects(nullptr, &len, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(len, 0u);
  EXPECT_STREQ(text, "");
  free(text);
  Node card(newVObject("VCARD"));
  // Makes the allocated buffer grow far beyond a small card, and shows that a long value stays on
  // one line.
  std::string note(100000, 'x');
  AddText(card.get(), "NOTE", note.c_str());
  EXPECT_EQ(Write(card.get()), Lines("NOTE:" + note + "\r\n"));
}

}  // namespace
