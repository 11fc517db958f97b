// Helpers that build typed values for the object-model tests.
#pragma once

#include <string>
#include <vector>

#include "kbu/oustring.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/cxany.h"
#include "objectmodel/duration.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/splitustring.h"
#include "tools/datetime.h"
#include "tools/string.h"

namespace cxtest {

// Takes UTF-8 rather than plain characters, so the three bytes "\xE6\x97\xA5" in a test become one
// character.
inline kbu::OUString U(const char* utf8) { return kbu::OUString::fromUtf8(utf8); }

// The property type must describe T exactly: the value is handed over as an untyped address, so
// the compiler cannot catch a mismatch.
template <class T>
CxAny Any(const T& v, CxPropertyType* type) {
  return CxAny(&v, type);
}

inline CxAny Bool(unsigned char v) { return Any(v, BOOL_GetPropertyType()); }
inline CxAny I16(short v) { return Any(v, INT16_GetPropertyType()); }
inline CxAny U16(unsigned short v) { return Any(v, UINT16_GetPropertyType()); }
inline CxAny U32(uint32_t v) { return Any(v, UINT32_GetPropertyType()); }
inline CxAny I32(int32_t v) { return Any(v, INT32_GetPropertyType()); }
inline CxAny Dbl(double v) { return Any(v, double_GetPropertyType()); }
// The number packs two digits per field, so 7080955 is 07:08:09.55. A literal must not be written
// with a leading zero, which would make it octal.
inline CxAny Tm(int32_t hhmmsscc) { return Any(Time(hhmmsscc), Time_GetPropertyType()); }
inline CxAny Dt(uint32_t yyyymmdd) { return Any(Date(yyyymmdd), Date_GetPropertyType()); }
inline CxAny DtTm(uint32_t yyyymmdd, int32_t hhmmsscc) {
  return Any(DateTime(Date(yyyymmdd), Time(hhmmsscc)), DateTime_GetPropertyType());
}
inline CxAny Str(const char* s) { return Any(String(s), String_GetPropertyType()); }
inline CxAny US(const char* utf8) { return Any(U(utf8), UString_GetPropertyType()); }
inline CxAny Split(const char* utf8) { return Any(CxSplitUString(U(utf8)), CxSplitUString_GetPropertyType()); }
inline CxAny Dur(int32_t seconds) { return Any(CxDuration(seconds), CxDuration_GetPropertyType()); }
inline CxAny ByteSeq(std::vector<unsigned char> b) {
  return Any(CxByteSequence(b.data(), static_cast<int32_t>(b.size())), CxByteSequence_GetPropertyType());
}
inline CxAny Void() { return CxAny(); }

// An optional value of `element`'s type: present with a copy of `element`,
// or absent when `present` is false.
inline CxAny Opt(const CxAny& element, bool present = true) {
  // The element has to carry a type, since the optional type is looked up from it even when only
  // an absent value is wanted.
  CxMaybeVoidTypeBase* type = element.GetType()->GetMaybeVoidPropertyType();
  CxAny v(type);
  if (present) type->SetElement(element.GetValue(), v.Get());
  return v;
}
// Gives what Opt gives with `present` false, but starts from a type, for when no sample value is
// at hand.
inline CxAny Absent(CxPropertyType* element) { return CxAny(element->GetMaybeVoidPropertyType()); }

// The cast is unchecked: T must be the C++ type that v holds. Keep v alive for as long as the
// reference is used.
template <class T>
const T& As(const CxAny& v) {
  return *static_cast<const T*>(v.GetValue());
}

}  // namespace cxtest
