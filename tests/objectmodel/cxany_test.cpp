// Typed values: shared bodies and copy on write, type changes, optional
// values and the byte and stream forms.

#include <gtest/gtest.h>

#include "objectmodel/cxany.h"
#include "objectmodel/storedformat.h"
#include "support/values.h"
#include "tools/memstream.h"

using namespace cxtest;

// Checks that CxAny handles share one counted body until one of them is written, and that the
// write then goes to a body of its own. Equal addresses from GetValue show sharing, and
// GetShareCount tells how many references a body has. The later tests cover null, optional and
// unknown types, then the two stored forms: the byte form needs the type set first, while the
// stream form brings the type's name with it.
TEST(CxAny, DefaultsShareTheVoidBodyAndWritesNeverReachIt) {
  CxAny a, b;
  EXPECT_EQ(a.GetType(), CxVoidPropertyType::GetPropertyType());
  EXPECT_EQ(a.GetValue(), nullptr);
  // Just a lower bound, since other void values alive in the process would add to the same count.
  const int32_t shared = a.GetShareCount();
  EXPECT_GE(shared, 3);  // a, b and the body's own reference
  int32_t five = 5;
  a.Set(&five, INT32_GetPropertyType());
  EXPECT_EQ(As<int32_t>(a), 5);
  EXPECT_EQ(a.GetShareCount(), 1);
  EXPECT_EQ(b.GetType(), CxVoidPropertyType::GetPropertyType());
  EXPECT_FALSE(CxAny().HasValue());
}

TEST(CxAny, HiddenIsAVoidValueThatCopiesKeepMarked) {
  const CxAny hidden = CxAny::Hidden();
  EXPECT_TRUE(hidden.IsHidden());
  EXPECT_FALSE(CxAny().IsHidden());
  EXPECT_EQ(hidden.GetType(), CxVoidPropertyType::GetPropertyType());
  EXPECT_FALSE(hidden.HasValue());
  // Equality ignores the mark, so a hidden value can be told from a plain void one through
  // IsHidden alone.
  EXPECT_TRUE(hidden == CxAny());
  CxAny copy = hidden;
  EXPECT_TRUE(copy.IsHidden());
  int32_t five = 5;
  copy.Set(&five, INT32_GetPropertyType());
  EXPECT_FALSE(copy.IsHidden());
  EXPECT_TRUE(hidden.IsHidden());
  EXPECT_EQ(As<int32_t>(copy), 5);
}

TEST(CxAny, WritingOneOfTwoSharingHandlesCopiesTheBody) {
  CxAny a = US("first");
  CxAny b = a;
  // GetValue reads without copying. Calling Get here would already part the two handles.
  EXPECT_EQ(a.GetValue(), b.GetValue());
  EXPECT_EQ(a.GetShareCount(), 2);
  *static_cast<kbu::OUString*>(b.Get()) = U("second");
  EXPECT_EQ(As<kbu::OUString>(a), U("first"));
  EXPECT_EQ(As<kbu::OUString>(b), U("second"));
  // The write through Get moved b to its own body, so the count of 2 falls to 1 on both sides.
  EXPECT_EQ(a.GetShareCount(), 1);
  EXPECT_EQ(b.GetShareCount(), 1);
}

TEST(CxAny, SetKeepsAnUnsharedBodyOfTheSameType) {
  CxAny a = I32(1);
  // The address is kept to show that Set writes in place when the type is the same and no other
  // handle shares the body.
  const void* before = a.GetValue();
  int32_t two = 2;
  a.Set(&two, INT32_GetPropertyType());
  EXPECT_EQ(a.GetValue(), before);
  EXPECT_EQ(As<int32_t>(a), 2);

  // Another type in the same body.
  const kbu::OUString text = U("x");
  a.Set(&text, UString_GetPropertyType());
  EXPECT_EQ(a.GetType(), UString_GetPropertyType());
  EXPECT_EQ(As<kbu::OUString>(a), text);

  // A value inside the old value survives the change of type.
  CxAny opt = Opt(US("inner"));
  void* element = CxMaybeVoidTypeBase::GetElement(opt.GetValue());
  // The source lies inside the value being replaced, so Set has to take the new text before it
  // destroys the old optional.
  opt.Set(element, UString_GetPropertyType());
  EXPECT_EQ(As<kbu::OUString>(opt), U("inner"));
}

TEST(CxAny, AssignmentSharesAndSelfAssignmentKeepsTheValue) {
  CxAny a = US("v");
  CxAny b;
  b = a;
  EXPECT_EQ(b.GetValue(), a.GetValue());
  // Releasing the old body before taking the new one would be wrong here, as both are the same.
  // The count stays at 2.
  b = b;
  EXPECT_EQ(As<kbu::OUString>(b), U("v"));
  EXPECT_EQ(a.GetShareCount(), 2);
  CxAny c = std::move(b);
  EXPECT_EQ(As<kbu::OUString>(c), U("v"));
}

TEST(CxAny, NullTypesAreVoid) {
  CxAny a(nullptr);
  EXPECT_EQ(a.GetType(), CxVoidPropertyType::GetPropertyType());
  int32_t five = 5;
  // Without a type the value pointer means nothing, so the result is void although a number was
  // passed.
  CxAny b(&five, nullptr);
  EXPECT_FALSE(b.HasValue());
  b = I32(1);
  b.Set(&five, nullptr);
  EXPECT_FALSE(b.HasValue());
}

TEST(CxAny, OptionalValues) {
  CxAny absent = Absent(UString_GetPropertyType());
  EXPECT_FALSE(absent.HasValue());
  EXPECT_FALSE(absent.ExtractValue().HasValue());
  // An empty string is still a value; a void or an absent optional is not.
  EXPECT_TRUE(US("").HasValue());

  CxAny present = Opt(US("text"));
  EXPECT_TRUE(present.HasValue());
  CxAny inner = present.ExtractValue();
  EXPECT_EQ(inner.GetType(), UString_GetPropertyType());
  EXPECT_EQ(As<kbu::OUString>(inner), U("text"));

  // An optional of an optional "INT32" has "INT32" as its base type.
  CxPropertyType* nested = INT32_GetPropertyType()->GetMaybeVoidPropertyType()->GetMaybeVoidPropertyType();
  // Both optional layers are taken off, not just the outer one.
  EXPECT_EQ(CxAny(nested).GetBasePropertyType(), INT32_GetPropertyType());
  EXPECT_EQ(I32(1).GetBasePropertyType(), INT32_GetPropertyType());
  // A plain value extracts to itself.
  CxAny plain = I32(3);
  EXPECT_EQ(plain.ExtractValue().GetValue(), plain.GetValue());
}

TEST(CxAny, SetTypeKeepsTheValueForTheSameTypeAndResetsForAnother) {
  CxAny a = US("kept");
  a.setType(U("UString"));
  EXPECT_EQ(As<kbu::OUString>(a), U("kept"));
  a.setType(U("INT32"));
  EXPECT_EQ(a.GetType(), INT32_GetPropertyType());
  EXPECT_EQ(As<int32_t>(a), 0);
  CxAny shared = a;
  shared.setType(U("[]UString"));
  EXPECT_EQ(a.GetType(), INT32_GetPropertyType());
  EXPECT_EQ(shared.GetType()->GetName(), U("[]UString"));
  // An unknown name makes the value void instead of leaving the old list type in place.
  shared.setType(U("NoSuchType"));
  EXPECT_EQ(shared.GetType(), CxVoidPropertyType::GetPropertyType());
}

TEST(CxAny, ByteFormIsTheStoredFormWithoutTheTypeName) {
  Sequence<unsigned char> bytes;
  US("Uid").getContent(bytes);
  // The first two bytes are the length 3, high byte first, and the text follows.
  EXPECT_EQ(bytes, (Sequence<unsigned char>{0x00, 0x03, 'U', 'i', 'd'}));

  CxAny back;
  back.setType(U("UString"));
  back.setContent(bytes);
  EXPECT_EQ(As<kbu::OUString>(back), U("Uid"));

  // Bytes that end early give the type's default value.
  CxAny cut = US("something");
  // The length says 9 but one byte follows. The result is an empty string, neither the partial "a"
  // nor the old text.
  cut.setContent(Sequence<unsigned char>{0x00, 0x09, 'a'});
  EXPECT_EQ(cut.GetType(), UString_GetPropertyType());
  EXPECT_TRUE(As<kbu::OUString>(cut).isEmpty());

  // A shared body is never written.
  CxAny a = US("keep");
  CxAny b = a;
  b.setContent(bytes);
  EXPECT_EQ(As<kbu::OUString>(a), U("keep"));
  EXPECT_EQ(As<kbu::OUString>(b), U("Uid"));
}

TEST(CxAny, StreamFormCarriesTheTypeName) {
  KtMemoryStream out;
  out.SetVersion(CxStreamVersionCurrent);
  out << Dur(-30) << US("\xE2\x82\xAC") << Opt(I32(7)) << CxAny();
  ASSERT_TRUE(out.good());
  KtMemoryStream in(out.GetData(), out.GetSize(), ktstream::kRead);
  in.SetVersion(CxStreamVersionCurrent);
  // v starts with a number, so that the void read last has to replace it.
  CxAny d, s, o, v = I32(1);
  in >> d >> s >> o >> v;
  ASSERT_TRUE(in.good());
  EXPECT_EQ(d.GetType(), CxDuration_GetPropertyType());
  EXPECT_EQ(As<CxDuration>(d).GetSeconds(), -30);
  EXPECT_EQ(As<kbu::OUString>(s), U("\xE2\x82\xAC"));
  EXPECT_EQ(o, Opt(I32(7)));
  EXPECT_FALSE(v.HasValue());
}

TEST(CxAny, StreamWithAnUnknownTypeNameFails) {
  KtMemoryStream out;
  out.SetVersion(CxStreamVersionCurrent);
  // The type name is written by hand where the stream operator expects it, with four more bytes
  // after it.
  CxSaveValue(out, U("NoSuchType"));
  out << uint32_t{1};
  KtMemoryStream in(out.GetData(), out.GetSize(), ktstream::kRead);
  in.SetVersion(CxStreamVersionCurrent);
  CxAny v = I32(1);
  in >> v;
  EXPECT_FALSE(in.good());
  EXPECT_FALSE(v.HasValue());
}

TEST(CxAny, EqualityNeedsTheSameTypeObject) {
  EXPECT_EQ(I32(5), I32(5));
  // The numbers agree, but the types differ, and no conversion is tried.
  EXPECT_FALSE(I32(5) == U16(5));
  EXPECT_FALSE(I32(5) == I32(6));
  EXPECT_EQ(CxAny(), CxAny());
  EXPECT_FALSE(Opt(US("a")) == US("a"));
}
