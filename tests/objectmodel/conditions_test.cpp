// The condition operators: every operation word, with and without negation,
// against the type pairs of each fitter family, void and absent values.

#include <gtest/gtest.h>

#include "objectmodel/conditions.h"
#include "objectmodel/requestvalues.h"
#include "support/values.h"

using namespace cxtest;

namespace {

// One row of a truth table, read as "value op arg". The label and the operation word are printed
// when a row fails.
struct Case {
  const char* what;
  CxAny value;
  unsigned short op;
  CxAny arg;
  bool fits;
};

// The type of the left value decides which fitter runs; the argument travels with its own type, so
// the fitter can detect a mismatch. The value is copied, which keeps the table itself unchanged.
// The operation is printed in hex because it is a word of combined flags.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    CxAny value = c.value;
    EXPECT_EQ(value.GetType()->FitsCondition(value.GetValue(), c.op, c.arg), c.fits)
        << c.what << " op 0x" << std::hex << c.op;
  }
}

// Short form for the tables below; it is combined by bitwise or with an operation and its
// modifiers.
constexpr unsigned short N = CxOpNegate;

}  // namespace

// Negation turns the result around only when the comparison itself is possible. INT32 5 against
// UINT16 5 is false for equal and for not equal alike, so a caller cannot derive one answer by
// inverting the other. The unsigned rows use values with the top bit set: 65535 read as a signed
// 16-bit number would be -1 and would fail "greater than 1".
TEST(Conditions, SimpleTypesCompareOnlyWithTheirOwnType) {
  Check({
      {"5 > 5", I32(5), CxOpGreater, I32(5), false},
      {"5 >= 5", I32(5), CxOpGreaterEqual, I32(5), true},
      {"5 == 5", I32(5), CxOpEqual, I32(5), true},
      {"not 5 > 5", I32(5), N | CxOpGreater, I32(5), true},
      {"not 5 >= 5", I32(5), N | CxOpGreaterEqual, I32(5), false},
      {"not 5 == 5", I32(5), N | CxOpEqual, I32(5), false},
      {"6 > 5", I32(6), CxOpGreater, I32(5), true},
      {"signed -1 > 1", I32(-1), CxOpGreater, I32(1), false},
      {"INT16 signed", I16(-1), CxOpGreaterEqual, I16(0), false},
      {"UINT16 unsigned", U16(65535), CxOpGreater, U16(1), true},
      {"UINT32 unsigned", U32(0xFFFFFFFFu), CxOpGreater, U32(1), true},
      {"BOOL", Bool(1), CxOpGreater, Bool(0), true},
      {"double", Dbl(1.5), CxOpGreater, Dbl(1.25), true},
      {"double equal", Dbl(1.5), CxOpEqual, Dbl(1.5), true},
      {"Time signed", Tm(-100), CxOpGreater, Tm(0), false},
      {"Time 24:00 latest", Tm(24000000), CxOpGreater, Tm(23595999), true},
      {"Date", Dt(20240102), CxOpGreater, Dt(20240101), true},
      {"Date not less", Dt(20240101), N | CxOpGreaterEqual, Dt(20240102), true},
      // A type mismatch answers false, negated or not.
      {"INT32 vs UINT16 ==", I32(5), CxOpEqual, U16(5), false},
      {"INT32 vs UINT16 >=", I32(5), CxOpGreaterEqual, U16(5), false},
      {"INT32 vs UINT16 not ==", I32(5), N | CxOpEqual, U16(5), false},
      {"INT32 vs UINT16 not >", I32(5), N | CxOpGreater, U16(5), false},
      // Every value is greater than the void value.
      {"5 > void", I32(5), CxOpGreater, Void(), true},
      {"5 >= void", I32(5), CxOpGreaterEqual, Void(), true},
      {"not 5 > void", I32(5), N | CxOpGreater, Void(), false},
      {"5 == void", I32(5), CxOpEqual, Void(), false},
      // Present and contains are not for simple types; other operation
      // values fit nothing.
      {"present", I32(5), CxOpPresent, I32(5), false},
      {"contains", I32(5), CxOpContains, I32(5), false},
      {"op 3", I32(5), 3, I32(5), false},
      {"not op 3", I32(5), N | 3, I32(5), false},
      {"op 0", I32(5), 0, I32(5), false},
      {"op 32", I32(5), 32, I32(5), false},
  });
}

// These types know equality but no order of their own, so a duration of 31 is not greater than one
// of 30. Only the void argument gives "greater" a meaning here. For a value of type any, the type
// inside counts as well: INT32 1 and UINT16 1 are different, and a bare INT32 does not match an
// any that holds the same number.
TEST(Conditions, BaseRuleTypesOnlyTestEqualityAndVoid) {
  Check({
      {"duration ==", Dur(30), CxOpEqual, Dur(30), true},
      {"duration not ==", Dur(30), N | CxOpEqual, Dur(30), false},
      {"duration > has no order", Dur(31), CxOpGreater, Dur(30), false},
      {"duration > void", Dur(31), CxOpGreater, Void(), true},
      {"bytes ==", ByteSeq({1, 2}), CxOpEqual, ByteSeq({1, 2}), true},
      {"bytes !=", ByteSeq({1, 2}), CxOpEqual, ByteSeq({1}), false},
      {"any ==", Any(I32(1), CxAny_GetPropertyType()), CxOpEqual, Any(I32(1), CxAny_GetPropertyType()), true},
      {"any != other type inside", Any(I32(1), CxAny_GetPropertyType()), CxOpEqual,
       Any(U16(1), CxAny_GetPropertyType()), false},
      {"any vs INT32", Any(I32(1), CxAny_GetPropertyType()), CxOpEqual, I32(1), false},
  });
}

TEST(Conditions, ListsAndObjectsCompareWholeValues) {
  // Two separate lists with the same content, so that a comparison by address would fail the "list
  // ==" row.
  CxPropertyNameList a, b;
  a.Append()->aPropertyName = U("x");
  b.Append()->aPropertyName = U("x");
  CxPropertyType* listType = CxPropertyName::StaticGetClass().GetListPropertyType();
  CxSortInfo s1, s2;
  // A single differing property must be enough to make the two objects unequal.
  s2.bAscending = 0;
  // For objects the class itself serves as the property type, whereas a list takes its type from
  // the class of its elements.
  CxPropertyType* cls = &CxSortInfo::StaticGetClass();
  Check({
      {"list ==", Any<CxList>(a, listType), CxOpEqual, Any<CxList>(b, listType), true},
      {"list contains", Any<CxList>(a, listType), CxOpContains, Any<CxList>(b, listType), false},
      {"object ==", Any<CxSortInfo>(s1, cls), CxOpEqual, Any<CxSortInfo>(s1, cls), true},
      {"object !=", Any<CxSortInfo>(s1, cls), CxOpEqual, Any<CxSortInfo>(s2, cls), false},
      {"object not !=", Any<CxSortInfo>(s1, cls), N | CxOpEqual, Any<CxSortInfo>(s2, cls), true},
      {"object contains", Any<CxSortInfo>(s1, cls), CxOpContains, Any<CxSortInfo>(s1, cls), false},
  });
}

// Against a plain date only the day part counts. 14:00 on 15 March equals 20240315, hence it is
// "greater or equal" but not "greater", although the time lies after midnight. Against another
// date-time the full value counts down to hundredths: 13595999 is the last hundredth before 14:00.
// A bare time of day is a type mismatch and does not fit, even when the clock times agree.
TEST(Conditions, DateTimeAgainstDatesAndDateTimes) {
  Check({
      {"14:00 == its day", DtTm(20240315, 14000000), CxOpEqual, Dt(20240315), true},
      {"14:00 >= its day", DtTm(20240315, 14000000), CxOpGreaterEqual, Dt(20240315), true},
      {"14:00 > its day", DtTm(20240315, 14000000), CxOpGreater, Dt(20240315), false},
      {"14:00 > previous day", DtTm(20240315, 14000000), CxOpGreater, Dt(20240314), true},
      {"not == its day", DtTm(20240315, 14000000), N | CxOpEqual, Dt(20240315), false},
      {"dt > dt", DtTm(20240315, 14000000), CxOpGreater, DtTm(20240315, 13595999), true},
      {"dt >= dt", DtTm(20240315, 14000000), CxOpGreaterEqual, DtTm(20240315, 14000000), true},
      {"dt == dt", DtTm(20240315, 14000000), CxOpEqual, DtTm(20240315, 14000000), true},
      {"dt not > later", DtTm(20240315, 14000000), N | CxOpGreater, DtTm(20240316, 0), true},
      {"dt vs Time", DtTm(20240315, 14000000), CxOpEqual, Tm(14000000), false},
      {"dt > void", DtTm(20240315, 0), CxOpGreater, Void(), true},
  });
}

// Void equals itself and nothing greater. Unlike the simple types, a void value compared with an
// INT32 gives an ordinary "not equal", so the negated form is true. An unknown operation or one
// without meaning for void stays false, and negation does not rescue it.
TEST(Conditions, VoidValues) {
  Check({
      {"void == void", Void(), CxOpEqual, Void(), true},
      {"void >= void", Void(), CxOpGreaterEqual, Void(), true},
      {"void > void", Void(), CxOpGreater, Void(), false},
      {"not void > void", Void(), N | CxOpGreater, Void(), true},
      {"not void == void", Void(), N | CxOpEqual, Void(), false},
      {"void == 5", Void(), CxOpEqual, I32(5), false},
      {"not void == 5", Void(), N | CxOpEqual, I32(5), true},
      {"void present", Void(), CxOpPresent, Void(), false},
      {"void contains", Void(), CxOpContains, Void(), false},
      {"not void op 3", Void(), N | 3, Void(), false},
  });
}

TEST(Conditions, OptionalValues) {
  // An absent value still carries the type of the text it could hold, which makes it different
  // from the void value: further down, absent counts as greater than void.
  CxAny absent = Absent(UString_GetPropertyType());
  CxAny present = Opt(US("text"));
  // The presence test takes no notice of a real argument, so void is passed. For the other
  // operations a present value is compared by the rules of the type it holds, which is why an
  // optional INT32 5 exceeds 4 but does not match UINT16 5. An absent value fits no comparison
  // with a text, and its negation is true.
  Check({
      {"absent present", absent, CxOpPresent, Void(), false},
      {"absent not present", absent, N | CxOpPresent, Void(), true},
      {"present present", present, CxOpPresent, Void(), true},
      {"absent == text", absent, CxOpEqual, US("text"), false},
      {"absent not == text", absent, N | CxOpEqual, US("text"), true},
      {"absent >= text", absent, CxOpGreaterEqual, US("text"), false},
      {"absent > text", absent, CxOpGreater, US("text"), false},
      {"present == text", present, CxOpEqual, US("text"), true},
      {"present not == text", present, N | CxOpEqual, US("text"), false},
      {"present contains ex", present, CxOpContains, US("ex"), true},
      // Against an argument of the optional type itself: the base rule.
      {"absent == absent", absent, CxOpEqual, Absent(UString_GetPropertyType()), true},
      {"present == same optional", present, CxOpEqual, Opt(US("text")), true},
      {"present == other optional", present, CxOpEqual, Opt(US("other")), false},
      {"absent > void", absent, CxOpGreater, Void(), true},
      {"present INT32 > 4", Opt(I32(5)), CxOpGreater, I32(4), true},
      {"present INT32 vs UINT16", Opt(I32(5)), CxOpEqual, U16(5), false},
      {"op 3", present, 3, US("text"), false},
  });
}

// Ignoring case changes order as well as equality. By character code "B" sorts before "a", yet
// with case ignored it is greater, while "A" and "a" become equal and neither is greater. The last
// row holds a capital and a small a with umlaut, so folding must reach beyond ASCII. Split strings
// and Unicode strings compare with each other in both directions; a byte string on the right is a
// mismatch, negated or not.
TEST(Conditions, UnicodeStrings) {
  Check({
      {"contains", US("Big Meeting"), CxOpContains, US("Meet"), true},
      {"contains other case", US("Big Meeting"), CxOpContains, US("meet"), false},
      {"contains ignoring case", US("Big Meeting"), CxOpIgnoreCase | CxOpContains, US("meet"), true},
      {"not contains ignoring case", US("Big Meeting"), N | CxOpIgnoreCase | CxOpContains, US("meet"), false},
      {"not contains same case", US("Big Meeting"), N | CxOpContains, US("Meet"), false},
      {"equal", US("abc"), CxOpEqual, US("abc"), true},
      {"equal other case", US("abc"), CxOpEqual, US("ABC"), false},
      {"equal ignoring case", US("abc"), CxOpIgnoreCase | CxOpEqual, US("ABC"), true},
      {"greater", US("b"), CxOpGreater, US("a"), true},
      {"greater or equal", US("a"), CxOpGreaterEqual, US("a"), true},
      {"less as not >=", US("a"), N | CxOpGreaterEqual, US("b"), true},
      {"ignore case greater", US("B"), CxOpIgnoreCase | CxOpGreater, US("a"), true},
      {"ignore case equal is not greater", US("A"), CxOpIgnoreCase | CxOpGreater, US("a"), false},
      {"split vs ustring", Split("a, b"), CxOpContains, US("b"), true},
      {"ustring vs split", US("a, b"), CxOpEqual, Split("a, b"), true},
      {"ustring vs String", US("abc"), CxOpEqual, Str("abc"), false},
      {"ustring vs String negated", US("abc"), N | CxOpEqual, Str("abc"), false},
      {"ustring > void", US(""), CxOpGreater, Void(), true},
      {"op 3", US("abc"), 3, US("abc"), false},
      {"not op 3", US("abc"), N | 3, US("abc"), false},
      {"non-ASCII ignoring case", US("\xC3\x84rger"), CxOpIgnoreCase | CxOpEqual, US("\xC3\xA4rger"), true},
  });
}

// The same operations as for Unicode strings, but only between byte strings: the same letters in a
// Unicode string do not fit.
TEST(Conditions, ByteStrings) {
  Check({
      {"contains", Str("Big Meeting"), CxOpContains, Str("Meet"), true},
      {"contains other case", Str("Big Meeting"), CxOpContains, Str("meet"), false},
      {"contains ignoring case", Str("Big Meeting"), CxOpIgnoreCase | CxOpContains, Str("meet"), true},
      {"equal", Str("abc"), CxOpEqual, Str("abc"), true},
      {"not equal", Str("abc"), N | CxOpEqual, Str("abd"), true},
      {"equal ignoring case", Str("abc"), CxOpIgnoreCase | CxOpEqual, Str("ABC"), true},
      {"greater", Str("b"), CxOpGreater, Str("a"), true},
      {"not greater or equal", Str("a"), N | CxOpGreaterEqual, Str("b"), true},
      {"String vs UString", Str("abc"), CxOpEqual, US("abc"), false},
      {"op 3", Str("abc"), 3, Str("abc"), false},
  });
}

TEST(Conditions, TextSearch) {
  // Search is a modifier, not an operation. It needs "contains" to look anywhere in the value or
  // "equal" to require that the whole value match, and it can be combined with ignoring case and
  // with negation.
  const unsigned short S = CxOpTextSearch;
  // "big" is found inside "the big meeting" under contains but fails under equal, where the other
  // words are in the way. Negation reverses a valid search only. In the rows without a valid
  // operation the negated cases use a text that does not match, so an implementation that merely
  // inverted "not found" would wrongly answer true.
  Check({
      {"search anywhere", US("the big meeting"), S | CxOpContains, US("big"), true},
      {"search whole value", US("the big meeting"), S | CxOpEqual, US("big"), false},
      {"search whole value matches", US("big"), S | CxOpEqual, US("big"), true},
      {"search case", US("the BIG meeting"), S | CxOpContains, US("big"), false},
      {"search ignoring case", US("the BIG meeting"), S | CxOpIgnoreCase | CxOpContains, US("big"), true},
      {"search negated", US("the big meeting"), N | S | CxOpContains, US("big"), false},
      {"search no match negated", US("the big meeting"), N | S | CxOpContains, US("small"), true},
      {"String whole value only", Str("abc"), S | CxOpEqual, Str("abc"), true},
      {"String part is not whole", Str("abcd"), S | CxOpEqual, Str("abc"), false},
      {"String anywhere", Str("xabcx"), S | CxOpContains, Str("abc"), true},
      // Bits 0-11 that are no operation fit nothing, with search or not.
      {"search without operation", US("big"), S, US("big"), false},
      {"search without operation negated", US("big"), N | S, US("small"), false},
      {"search op 3", Str("abc"), S | 3, Str("abc"), false},
      {"search op 3 negated", Str("abc"), N | S | 3, Str("x"), false},
  });
}
