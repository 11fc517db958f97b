// The vObject data model: string table, property table, nodes, values,
// children, cleaning and the debug dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vobject/vobject.h"
#include "vobject_test_util.h"

namespace {

using vot::Dump;
using vot::Node;
using vot::Text;

// Exercises the data model from the bottom up: interned strings, the property table, nodes and
// their children, values, cleaning and the printed form. Interned strings are counted, so tests
// that look names up directly must release them again. Most trees are held by an owning handle
// that cleans them at the end of the test, while plain lists are cleaned explicitly. The last
// tests compare the debug dump exactly, in memory and in files.
TEST(StringTable, FirstLetterCaseSharesTheStoredForm) {
  const char* first = lookupStr("zqmodel-alpha");
  const char* second = lookupStr("Zqmodel-alpha");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(second, "zqmodel-alpha");
  // Capitals throughout land in another bucket here: a separate entry.
  const char* third = lookupStr("ZQMODEL-ALPHA");
  EXPECT_NE(third, first);
  EXPECT_STREQ(third, "ZQMODEL-ALPHA");
  unUseStr(first);
  unUseStr(second);
  unUseStr(third);
}

TEST(StringTable, LastReleaseFreesTheEntry) {
  const char* a = lookupStr("zqmodel-beta");
  const char* b = lookupStr("zqmodel-beta");
  EXPECT_EQ(a, b);
  // The two lookups hold the entry twice. This release leaves one, the variant lookup makes it
  // two, and the next two releases bring it to zero, which removes the entry.
  unUseStr(a);
  // Still held once: a first-letter variant still finds the stored form.
  const char* c = lookupStr("Zqmodel-beta");
  EXPECT_STREQ(c, "zqmodel-beta");
  unUseStr(c);
  unUseStr(b);
  // Gone: the next lookup stores the form it is given.
  const char* d = lookupStr("Zqmodel-beta");
  EXPECT_STREQ(d, "Zqmodel-beta");
  unUseStr(d);
  unUseStr("never-interned-zq");  // nothing to release: no effect
  EXPECT_EQ(lookupStr(nullptr), nullptr);
}

TEST(PropertyTable, CanonicalNamesAliasesAndFields) {
  const char* qp = lookupProp("qp");
  EXPECT_STREQ(qp, "QUOTED-PRINTABLE");
  // fieldedProp is a global that lookupProp sets on each call: null for a property without fields,
  // otherwise a null-terminated array of field names.
  EXPECT_EQ(fieldedProp, nullptr);
  const char* cid = lookupProp("cid");
  EXPECT_STREQ(cid, "CONTENT-ID");
  const char* n = lookupProp("n");
  EXPECT_STREQ(n, "N");
  ASSERT_NE(fieldedProp, nullptr);
  std::vector<std::string> fields;
  for (const char* const* f = fieldedProp; *f; ++f) fields.push_back(*f);
  EXPECT_EQ(fields, (std::vector<std::string>{"F", "G", "ADDN", "NPRE", "NSUF"}));
  const char* x = lookupProp("X-ZQ-MODEL");
  EXPECT_STREQ(x, "X-ZQ-MODEL");
  EXPECT_EQ(fieldedProp, nullptr);
  // lookupProp_ leaves the fields of the last lookupProp alone.
  lookupProp("adr");
  const char* const* adr = fieldedProp;
  const char* org = lookupProp_("org");
  EXPECT_STREQ(org, "ORG");
  EXPECT_EQ(fieldedProp, adr);
  EXPECT_STREQ(adr[0], "BOX");
  EXPECT_STREQ(adr[1], "EXT ADD");
  for (const char* s : {qp, cid, n, x, org}) unUseStr(s);
  // The result of lookupProp("adr") was not kept, so its reference is released by spelling out the
  // canonical name.
  unUseStr("ADR");
}

TEST(Node, GroupsBecomeNestedGroupingChildren) {
  Node card(newVObject("VCARD"));
  // Groups nest from the inside out: the property gets a child for B, the group next to it, and
  // that child gets one for A.
  VObject* tel = addGroup(card.get(), "A.B.tel");
  EXPECT_STREQ(vObjectName(tel), "TEL");
  VObject* nearest = isAPropertyOf(tel, "Grouping");
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(Text(nearest), "B");
  VObject* outer = isAPropertyOf(nearest, "Grouping");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(Text(outer), "A");
  EXPECT_EQ(isAPropertyOf(outer, "Grouping"), nullptr);
  // Empty groups stay empty.
  VObject* empty = addGroup(card.get(), "a..FN");
  // The text between the two dots is an empty group, so the nearest level is "" and "a" lies one
  // level further out.
  VObject* inner = isAPropertyOf(empty, "Grouping");
  EXPECT_EQ(Text(inner), "");
  EXPECT_EQ(Text(isAPropertyOf(inner, "Grouping")), "a");
  // The fields of the property after the last ".".
  addGroup(card.get(), "home.ADR");
  ASSERT_NE(fieldedProp, nullptr);
  EXPECT_STREQ(fieldedProp[0], "BOX");
  // Only TEL, FN and ADR are direct children of the card; the groupings hang below them and are
  // not counted.
  EXPECT_EQ(getPropCount(card.get()), 3);
}

TEST(Node, ChildrenIterateInInsertionOrder) {
  Node o(newVObject("X-ZQ-PARENT"));
  VObjectIterator it;
  initPropIterator(&it, o.get());
  EXPECT_FALSE(moreIteration(&it));
  EXPECT_EQ(getPropCount(o.get()), 0);
  for (const char* name : {"one", "two", "three", "Two"}) addProp(o.get(), name);
  std::vector<std::string> seen;
  initPropIterator(&it, o.get());
  while (moreIteration(&it)) seen.push_back(vObjectName(nextVObject(&it)));
  // "Two" comes back as "two", because names are interned and a form differing only in its first
  // letter shares the one stored earlier.
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three", "two"}));
  EXPECT_EQ(getPropCount(o.get()), 4);
  // An iterator cannot be rewound, so it is initialised again to reach the second child.
  initPropIterator(&it, o.get());
  nextVObject(&it);
  VObject* second = nextVObject(&it);
  EXPECT_EQ(isAPropertyOf(o.get(), "TWO"), second);  // the first match wins
  EXPECT_EQ(isAPropertyOf(o.get(), "four"), nullptr);
}

TEST(Node, NextChainIterationEnds) {
  // initVObjectIterator walks a plain list, which ends in null rather than
  // leading back to its start; the walk must stop there.
  VObject* list = nullptr;
  for (const char* name : {"A", "B", "C"}) addList(&list, newVObject(name));
  VObjectIterator it;
  initVObjectIterator(&it, list);
  // The limit of ten turns a walk that never ends into a failed comparison instead of a hang.
  std::vector<std::string> seen;
  while (moreIteration(&it) && seen.size() < 10) seen.push_back(vObjectName(nextVObject(&it)));
  EXPECT_EQ(seen, (std::vector<std::string>{"C"}));
  cleanVObjects(list);
}

TEST(Node, ListAppendsAtTheEnd) {
  VObject* head = nullptr;
  VObject* a = newVObject("VCARD");
  VObject* b = newVObject("VCARD");
  addList(&head, a);
  addList(&head, b);
  // The first addition sets the head; later ones leave it in place and extend the chain.
  EXPECT_EQ(head, a);
  EXPECT_EQ(nextVObjectInList(a), b);
  EXPECT_EQ(nextVObjectInList(b), nullptr);
  cleanVObjects(head);
}

TEST(Values, StringSettersCopyAndReplace) {
  Node o(newVObject("NOTE"));
  EXPECT_EQ(vObjectValueType(o.get()), VCVT_NOVALUE);
  char16_t wide[] = {u'h', u'i', 0};
  setVObjectUStringZValue(o.get(), wide);
  // Changing the source after the call shows that the node holds its own copy.
  wide[0] = u'X';
  EXPECT_EQ(vObjectValueType(o.get()), VCVT_USTRINGZ);
  EXPECT_EQ(Text(o.get()), "hi");
  // Replacing a 16-bit by an 8-bit string frees the old one (no leak).
  setVObjectStringZValue(o.get(), "plain");
  EXPECT_EQ(vObjectValueType(o.get()), VCVT_STRINGZ);
  EXPECT_STREQ(vObjectStringZValue(o.get()), "plain");
  // Setting a node's own value again copies before freeing.
  setVObjectStringZValue(o.get(), vObjectStringZValue(o.get()));
  EXPECT_STREQ(vObjectStringZValue(o.get()), "plain");
  // The setters ending in an underscore take over the block they are given, so the test must not
  // free the strings it passes here.
  setVObjectStringZValue_(o.get(), dupStr("taken over", 0));
  EXPECT_STREQ(vObjectStringZValue(o.get()), "taken over");
  setVObjectUStringZValue_(o.get(), fakeUnicode("wide", nullptr));
  EXPECT_EQ(Text(o.get()), "wide");
}

TEST(Values, NumbersRawAndSizes) {
  Node o(newVObject("X-ZQ-VALUES"));
  setVObjectIntegerValue(addProp(o.get(), "I"), 7);
  setVObjectLongValue(addProp(o.get(), "L"), 123456789UL);
  EXPECT_EQ(vObjectIntegerValue(isAPropertyOf(o.get(), "I")), 7u);
  EXPECT_EQ(vObjectLongValue(isAPropertyOf(o.get(), "L")), 123456789UL);
  // The zero in second place shows that raw data goes by its given size and does not stop at a
  // terminator.
  const char bytes[] = {1, 0, 2, 3};
  VObject* raw = addPropSizedValue(o.get(), "PHOTO", bytes, sizeof bytes);
  EXPECT_EQ(vObjectValueType(raw), VCVT_RAW);
  EXPECT_NE(vObjectAnyValue(raw), static_cast<const void*>(bytes));
  EXPECT_EQ(memcmp(vObjectAnyValue(raw), bytes, sizeof bytes), 0);
  VObject* size = isAPropertyOf(raw, "DATASIZE");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(vObjectValueType(size), VCVT_ULONG);
  EXPECT_EQ(vObjectLongValue(size), sizeof bytes);
  // The block is handed over, not copied, so the node returns this very pointer and the test does
  // not free it. Its content is never read, so it stays uninitialised.
  void* heap = malloc(2);
  VObject* taken = addPropSizedValue_(o.get(), "LOGO", static_cast<char*>(heap), 2);
  EXPECT_EQ(vObjectAnyValue(taken), heap);
  VObject* text = addPropValue(o.get(), "NOTE", "a\nb\rc");
  // In "a\nb\rc" the line feed is unit 1 and the carriage return unit 3. They become the Unicode
  // line and paragraph separators.
  const char16_t* u = vObjectUStringZValue(text);
  EXPECT_EQ(u[1], 0x2028);
  EXPECT_EQ(u[3], 0x2029);
  // Cleaning frees the raw blocks, their DATASIZE children and the strings
  // (the sanitizer build checks that nothing leaks).
}

TEST(Text, WideningAndNarrowing) {
  size_t bytes = 0;
  char16_t* u = fakeUnicode("A\n\r\xff", &bytes);
  // The size is in bytes and includes the terminator: four characters and a zero make five units
  // of two bytes.
  EXPECT_EQ(bytes, 10u);
  EXPECT_EQ(uStrLen(u), 4u);
  EXPECT_EQ(u[0], u'A');
  EXPECT_EQ(u[1], 0x2028);
  EXPECT_EQ(u[2], 0x2029);
  EXPECT_EQ(u[3], 0xFF);  // bytes widen as unsigned values
  char* s = fakeCString(u);
  EXPECT_STREQ(s, "A\n\r\xff");
  deleteStr(s);
  free(u);
  // 0x0141 keeps its low byte 0x41, which is "A". 0x2028 is mapped back to a line feed before that
  // rule applies; its low byte alone would give "(".
  const char16_t other[] = {0x0141, 0x2028, 0};
  s = fakeCString(other);
  EXPECT_STREQ(s, "A\n");  // the low byte of other code units
  deleteStr(s);
  char* part = dupStr("abcdef", 3);
  EXPECT_STREQ(part, "abc");
  deleteStr(part);
  // A length of 0 means the whole string, not an empty one.
  char* whole = dupStr("abcdef", 0);
  EXPECT_STREQ(whole, "abcdef");
  deleteStr(whole);
  EXPECT_EQ(dupStr(nullptr, 0), nullptr);
}

TEST(Clean, DeepTreesWithoutRecursion) {
  // A long group chain is a deep tree; cleaning it must not exhaust the stack.
  std::string dotted;
  // Builds 200000 groups, each of which becomes one more level below TEL. The tree is cleaned when
  // card goes out of scope, so a stack overflow there would end the test program.
  for (int i = 0; i < 200000; ++i) dotted += "g.";
  dotted += "TEL";
  Node card(newVObject("VCARD"));
  VObject* tel = addGroup(card.get(), dotted.c_str());
  int depth = 0;
  // Follows the chain with a loop, since recursion in the test itself could exhaust the stack too.
  for (VObject* g = isAPropertyOf(tel, "Grouping"); g; g = isAPropertyOf(g, "Grouping")) ++depth;
  EXPECT_EQ(depth, 200000);
  cleanVObject(nullptr);  // nothing
}

// The dump format, byte for byte.
TEST(Dump, EveryValueType) {
  Node root(newVObject("ROOT"));
  setVObjectStringZValue(addProp(root.get(), "S"), "a\nb");
  addPropValue(root.get(), "U", "wide");
  setVObjectIntegerValue(addProp(root.get(), "I"), 7);
  // A zero must still be printed as a value, unlike a node without one, which shows only its name.
  setVObjectLongValue(addProp(root.get(), "L"), 0);
  addPropSizedValue(root.get(), "R", "xyz", 3);
  VObject* nested = newVObject("INNER");
  setVObjectStringZValue(addProp(nested, "P"), "q");
  VObject* holder = addProp(root.get(), "V");
  setVObjectVObjectValue(holder, nested);
  addProp(holder, "AFTER");
  VObject* deep = addProp(addProp(root.get(), "D1"), "D2");
  setVObjectStringZValue(deep, "x\ny");
  // Each level is indented by four spaces, and the continuation of a multi-line string by eight
  // more than its node: 12 for S at level one, 16 for D2 at level two. An object held as a value
  // is printed one level below its holder and closed by an empty line, before the holder's own
  // children.
  const std::string expected =
      "ROOT\n"
      "    S=\"a\n"
      "            b\"\n"
      "    U=\"wide\"\n"
      "    I=7\n"
      "    L=0\n"
      "    R=[raw data]\n"
      "        DATASIZE=3\n"
      "    V=[vobject]\n"
      "        INNER\n"
      "            P=\"q\"\n"
      "\n"
      "        AFTER\n"
      "    D1\n"
      "        D2=\"x\n"
      "                y\"\n";
  EXPECT_EQ(Dump(root.get()), expected);
  EXPECT_EQ(Dump(nullptr), "[NULL]\n");
}

TEST(Dump, ToFiles) {
  std::string path = std::string(CX_BINARY_DIR) + "/vobject_model_dump.txt";
  VObject* list = nullptr;
  addList(&list, newVObject("VCARD"));
  addList(&list, newVObject("VCALENDAR"));
  // list still points to the first object, so the property goes to the VCARD and not to the
  // VCALENDAR.
  setVObjectStringZValue(addProp(list, "FN"), "Jo");
  printVObjectsToFile(path.c_str(), list);
  FILE* fp = fopen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  char buf[256] = {0};
  // Reads one byte less than the buffer holds; the comparison uses the count n, so it does not
  // rely on a terminator.
  size_t n = fread(buf, 1, sizeof buf - 1, fp);
  fclose(fp);
  EXPECT_EQ(std::string(buf, n), "VCARD\n    FN=\"Jo\"\nVCALENDAR\n");
  // Writes to the same path again: the shorter result shows that the old content is replaced and
  // that only the given object is printed, not those chained after it.
  printVObjectToFile(path.c_str(), list);
  fp = fopen(path.c_str(), "r");
  n = fread(buf, 1, sizeof buf - 1, fp);
  fclose(fp);
  EXPECT_EQ(std::string(buf, n), "VCARD\n    FN=\"Jo\"\n");
  remove(path.c_str());
  printVObjectToFile("/nonexistent-dir/x/y.txt", list);  // does nothing
  cleanVObjects(list);
}

}  // namespace
