// The type registry: names, derived list and optional types, and the
// built-in types.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "objectmodel/basictypes.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/requestvalues.h"
#include "support/values.h"

using namespace cxtest;

namespace {
// A registered simple type of a chosen name.
class NamedType : public CxBasicType<int32_t, CxSimpleConditionFitter<int32_t>> {
 public:
  // The base constructor enters the object in the registry under this name, and its end takes the
  // entry out again. The object therefore has to live as long as a test looks the name up.
  explicit NamedType(const char* name) : CxBasicType(U(name)) {}
};
}  // namespace

TEST(PropertyTypes, BuiltInTypesAreRegisteredUnderTheirNames) {
  // Filling the table calls each type function first, so the types exist by the time their names
  // are looked up.
  const std::pair<const char*, CxPropertyType*> types[] = {
      {"CxVoid", CxVoidPropertyType::GetPropertyType()},
      {"BOOL", BOOL_GetPropertyType()},
      {"INT16", INT16_GetPropertyType()},
      {"UINT16", UINT16_GetPropertyType()},
      {"UINT32", UINT32_GetPropertyType()},
      {"INT32", INT32_GetPropertyType()},
      {"double", double_GetPropertyType()},
      {"Time", Time_GetPropertyType()},
      {"Date", Date_GetPropertyType()},
      {"String", String_GetPropertyType()},
      {"CxDuration", CxDuration_GetPropertyType()},
      {"CxByteSequence", CxByteSequence_GetPropertyType()},
      {"CxAny", CxAny_GetPropertyType()},
      {"UString", UString_GetPropertyType()},
      {"CxSplitUString", CxSplitUString_GetPropertyType()},
      {"DateTime", DateTime_GetPropertyType()},
  };
  for (const auto& [name, type] : types) {
    EXPECT_EQ(CxPropertyType::GetPropertyType(U(name)), type) << name;
    EXPECT_EQ(type->GetName(), U(name));
    EXPECT_EQ(type->GetKind(), CxPropertyType::KindSimple) << name;
  }
  // Names are matched by case: BOOL is registered, bool is not.
  EXPECT_EQ(CxPropertyType::GetPropertyType(U("bool")), nullptr);
  EXPECT_EQ(CxPropertyType::GetPropertyType(U("")), nullptr);
  // Void values take no memory, so a void property in a run-time class gets no room of its own.
  EXPECT_EQ(CxVoidPropertyType::GetPropertyType()->SizeOf(), 0u);
}

TEST(PropertyTypes, ListAndOptionalNamesResolveToOneObjectEach) {
  CxPropertyType* list = CxPropertyType::GetPropertyType(U("[]UString"));
  ASSERT_NE(list, nullptr);
  // The name and the element type have to lead to the same object, so that types can be compared
  // by pointer.
  EXPECT_EQ(list, UString_GetPropertyType()->GetListPropertyType());
  EXPECT_EQ(list, CxPropertyType::GetPropertyType(U("[]UString")));
  EXPECT_EQ(list->GetKind(), CxPropertyType::KindList);
  EXPECT_EQ(static_cast<CxListTypeBase*>(list)->GetElementType(), UString_GetPropertyType());

  CxPropertyType* opt = CxPropertyType::GetPropertyType(U("?DateTime"));
  ASSERT_NE(opt, nullptr);
  EXPECT_EQ(opt, DateTime_GetPropertyType()->GetMaybeVoidPropertyType());
  EXPECT_EQ(opt->GetName(), U("?DateTime"));
  EXPECT_EQ(opt->GetKind(), CxPropertyType::KindOptional);

  // A prefix makes no type by itself. What follows it has to resolve too, and in the last case
  // nothing follows.
  EXPECT_EQ(CxPropertyType::GetPropertyType(U("[]NoSuchType")), nullptr);
  EXPECT_EQ(CxPropertyType::GetPropertyType(U("?NoSuchType")), nullptr);
  EXPECT_EQ(CxPropertyType::GetPropertyType(U("[]")), nullptr);
}

TEST(PropertyTypes, ListOfListsResolvesOnlyOnceTheInnerListExists) {
  // The part after the first prefix, []double, has to be a type already. This line holds only
  // while nothing in the process has asked for the list type of double.
  EXPECT_EQ(CxPropertyType::GetPropertyType(U("[][]double")), nullptr);
  // Creates the inner list type, after which the same name that failed above resolves.
  CxListTypeBase* inner = double_GetPropertyType()->GetListPropertyType();
  CxPropertyType* outer = CxPropertyType::GetPropertyType(U("[][]double"));
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(static_cast<CxListTypeBase*>(outer)->GetElementType(), inner);
  // The optional prefix works on a list type in the same way, now that the list type exists.
  EXPECT_EQ(CxPropertyType::GetPropertyType(U("?[]double")), inner->GetMaybeVoidPropertyType());
}

TEST(PropertyTypes, FirstRegistrationOfANameWinsAndTheFormerRecurrenceNameIsFound) {
  NamedType first("CxRecurrence");
  EXPECT_EQ(CxPropertyType::FindPropertyType(U("CxRecurrence")), &first);
  // The former name has no entry of its own here; the lookup leads it to the type registered under
  // the present name.
  EXPECT_EQ(CxPropertyType::FindPropertyType(U("CxRecurrency")), &first);
  {
    // This object is a usable type, but its name is taken, so no lookup by that name reaches it.
    NamedType second("CxRecurrence");
    EXPECT_EQ(CxPropertyType::FindPropertyType(U("CxRecurrence")), &first);
  }
  // The second one's end does not remove the first one's entry.
  EXPECT_EQ(CxPropertyType::FindPropertyType(U("CxRecurrence")), &first);
}

TEST(PropertyTypes, ATypeTakesItsEntryAndDerivedTypesAlongWhenItGoes) {
  {
    NamedType temp("TempType");
    // Makes a second entry that depends on temp. Left behind, it would point to an element type
    // that no longer exists.
    temp.GetListPropertyType();
    EXPECT_NE(CxPropertyType::GetPropertyType(U("[]TempType")), nullptr);
  }
  EXPECT_EQ(CxPropertyType::FindPropertyType(U("TempType")), nullptr);
  EXPECT_EQ(CxPropertyType::FindPropertyType(U("[]TempType")), nullptr);
}

TEST(PropertyTypes, ResolvingAClassNameInitialisesTheClass) {
  CxPropertyType* t = CxPropertyType::GetPropertyType(U("CxSortInfo"));
  ASSERT_EQ(t, &CxSortInfo::aClass);
  // Reads aClass directly and not through StaticGetClass, so the test does not start the
  // initialisation itself.
  EXPECT_EQ(CxSortInfo::aClass.GetAccessorCount(), 2);
}

TEST(PropertyTypes, CreateAndDeleteValueMemory) {
  void* v = nullptr;
  const kbu::OUString text = U("copy");
  // With a source, Create copies it into new memory, which has to be freed through the same type.
  UString_GetPropertyType()->Create(&text, v);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*static_cast<kbu::OUString*>(v), text);
  UString_GetPropertyType()->Delete(v);
  // The pointer still holds the address freed above, so the void type has to overwrite it with
  // null.
  CxVoidPropertyType::GetPropertyType()->Create(nullptr, v);
  EXPECT_EQ(v, nullptr);
  CxVoidPropertyType::GetPropertyType()->Delete(nullptr);
  // Simple values start at zero.
  INT32_GetPropertyType()->Create(nullptr, v);
  EXPECT_EQ(*static_cast<int32_t*>(v), 0);
  INT32_GetPropertyType()->Delete(v);
}

TEST(PropertyTypes, ConvertFromCxAnyOnlyUnwrapsOptionalValues) {
  CxPropertyType* i32 = INT32_GetPropertyType();
  EXPECT_EQ(i32->ConvertFromCxAny(Opt(I32(4))), I32(4));
  // An absent optional unwraps to a void value, so callers check HasValue before they use the
  // result.
  EXPECT_FALSE(i32->ConvertFromCxAny(Absent(i32)).HasValue());
  // A value of another type comes back as it was, even where the number would fit. Callers
  // therefore have to check the type of the result.
  EXPECT_EQ(i32->ConvertFromCxAny(U16(4)).GetType(), UINT16_GetPropertyType());
  // The split-string type takes a "UString".
  CxAny split = CxSplitUString_GetPropertyType()->ConvertFromCxAny(US("a,b"));
  EXPECT_EQ(split.GetType(), CxSplitUString_GetPropertyType());
  EXPECT_EQ(As<CxSplitUString>(split).GetText(), U("a,b"));
  // The optional type wraps its element and leaves its own values alone.
  CxPropertyType* opt = UString_GetPropertyType()->GetMaybeVoidPropertyType();
  EXPECT_EQ(opt->ConvertFromCxAny(US("x")), Opt(US("x")));
  EXPECT_EQ(opt->ConvertFromCxAny(CxAny()), Absent(UString_GetPropertyType()));
  CxAny own = Opt(US("y"));
  // Comparing the pointers shows that the value is shared, neither copied nor wrapped a second
  // time.
  EXPECT_EQ(opt->ConvertFromCxAny(own).GetValue(), own.GetValue());
  EXPECT_EQ(opt->ConvertFromCxAny(I32(1)).GetType(), INT32_GetPropertyType());
}

TEST(PropertyTypes, SortTerms) {
  CxPropertyList<CxAny> terms;
  const kbu::OUString text = U("\xC3\xA9t\xC3\xA9");
  UString_GetPropertyType()->GenerateSortTerms(terms, &text, 0);
  ASSERT_EQ(terms.Count(), 1);
  EXPECT_EQ(terms.GetObject(0)->GetType(), String_GetPropertyType());
  // The term is a byte string with the UTF-8 form of the text, so the accented letters keep their
  // two bytes each.
  EXPECT_EQ(As<String>(*terms.GetObject(0)), String("\xC3\xA9t\xC3\xA9"));

  terms.Clear();
  const CxSplitUString split(U(" a , b,c "));
  // With 1 as the last argument the text is split at the commas and the spaces around each part
  // are removed. The parts come from the last to the first.
  CxSplitUString_GetPropertyType()->GenerateSortTerms(terms, &split, 1);
  ASSERT_EQ(terms.Count(), 3);
  EXPECT_EQ(As<String>(*terms.GetObject(0)), String("c"));
  EXPECT_EQ(As<String>(*terms.GetObject(1)), String("b"));
  EXPECT_EQ(As<String>(*terms.GetObject(2)), String("a"));

  terms.Clear();
  // With 0 the text stays one term, with its commas and spaces as they are.
  CxSplitUString_GetPropertyType()->GenerateSortTerms(terms, &split, 0);
  ASSERT_EQ(terms.Count(), 1);
  EXPECT_EQ(As<String>(*terms.GetObject(0)), String(" a , b,c "));

  terms.Clear();
  const CxSplitUString empty;
  CxSplitUString_GetPropertyType()->GenerateSortTerms(terms, &empty, 1);
  // An empty text still gives one term, an empty one, so the list does not end up without entries.
  ASSERT_EQ(terms.Count(), 1);
  EXPECT_EQ(As<String>(*terms.GetObject(0)), String(""));

  terms.Clear();
  const int32_t n = 7;
  INT32_GetPropertyType()->GenerateSortTerms(terms, &n, 0);
  ASSERT_EQ(terms.Count(), 1);
  EXPECT_EQ(*terms.GetObject(0), I32(7));
}

TEST(PropertyTypes, DumpVersionsListsEveryClass) {
  const std::string dir = std::string(CX_BINARY_DIR) + "/objectmodel_dumpversions";
  std::filesystem::create_directories(dir);
  const auto previous = std::filesystem::current_path();
  // The dump goes into the current directory under a fixed name, so the test moves to a directory
  // of its own. It may go back only once the file is open, because that name is relative.
  std::filesystem::current_path(dir);
  CxPropertyType::DumpVersions();
  // Binary mode keeps the \r\n as written, also where text mode would turn it into \n.
  std::ifstream in("versions.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::current_path(previous);
  EXPECT_NE(text.find("CxCursorDescriptor: 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("CxPropertySetQuery: 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("CxSortInfo: 0\r\n"), std::string::npos);
  // Simple types have no version, so only classes appear in the list.
  EXPECT_EQ(text.find("UString"), std::string::npos);
}
