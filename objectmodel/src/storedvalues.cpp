/*
 * Converts single values, lists, optional values and byte sequences to and from their binary form
 * in a KtStream. The saving and loading overloads mirror one another, so field order and widths
 * must change on both sides together. Composite values recurse: a CxAny or a list hands its
 * content to a property type, whose Save or Load may come back here. Loading treats counts,
 * lengths and type names as untrusted, reporting bad ones through the stream's error state, while
 * CxLoadNesting bounds the recursion.
 */
#include "objectmodel/storedvalues.h"

#include <algorithm>
#include <vector>

#include "objectmodel/cxany.h"
#include "objectmodel/duration.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/propertytype.h"
#include "objectmodel/splitustring.h"
#include "objectmodel/storedformat.h"
#include "objectmodel/utfstream.h"
#include "loadnesting.h"
#include "obx/typetraits.h"
#include "tools/datetime.h"
#include "tools/stream.h"
#include "tools/string.h"

void CxSaveValue(KtStream& s, unsigned char v) { s << v; }
void CxSaveValue(KtStream& s, short v) { s << v; }
void CxSaveValue(KtStream& s, unsigned short v) { s << v; }
void CxSaveValue(KtStream& s, uint32_t v) { s << v; }
void CxSaveValue(KtStream& s, int32_t v) { s << v; }
void CxSaveValue(KtStream& s, double v) { s << v; }
// Written unsigned but loaded as int32_t: the same 32 bits return, so a negative time survives the
// round trip.
void CxSaveValue(KtStream& s, const Time& v) { s << static_cast<uint32_t>(v.GetTime()); }
void CxSaveValue(KtStream& s, const Date& v) { s << v.GetDate(); }
void CxSaveValue(KtStream& s, const DateTime& v) {
  CxSaveValue(s, v.GetDatePart());
  CxSaveValue(s, v.GetTimePart());
}
void CxSaveValue(KtStream& s, const String& v) { s << v; }

// The flag byte is 1 only for durations of at least one second, so zero is stored with flag 0;
// loading negates it and still gets 0.
void CxSaveValue(KtStream& s, const CxDuration& v) {
  s << static_cast<uint8_t>(v.GetSeconds() >= 1 ? 1 : 0);
  s << v.GetSeconds();
}

// The type name goes first because the loader needs it to find the type that can read the value.
void CxSaveValue(KtStream& s, const CxAny& v) {
  CxSaveValue(s, v.GetType()->GetName());
  v.GetType()->Save(v.GetValue(), s);
}

// Always writes the UTF form, whatever the stream's version, whereas loading picks the form by
// that version.
void CxSaveValue(KtStream& s, const kbu::OUString& v) { UTFstream(s).writeUTF(v); }
void CxSaveValue(KtStream& s, const CxSplitUString& v) { CxSaveValue(s, v.GetText()); }

void CxLoadValue(KtStream& s, unsigned char& v) { s >> v; }
void CxLoadValue(KtStream& s, short& v) { s >> v; }
void CxLoadValue(KtStream& s, unsigned short& v) { s >> v; }
void CxLoadValue(KtStream& s, uint32_t& v) { s >> v; }
void CxLoadValue(KtStream& s, int32_t& v) { s >> v; }
void CxLoadValue(KtStream& s, double& v) { s >> v; }

void CxLoadValue(KtStream& s, Time& v) {
  int32_t n = 0;
  s >> n;
  v.SetTime(n);
}

void CxLoadValue(KtStream& s, Date& v) {
  uint32_t n = 0;
  s >> n;
  v.SetDate(n);
}

void CxLoadValue(KtStream& s, DateTime& v) {
  Date d;
  Time t;
  CxLoadValue(s, d);
  CxLoadValue(s, t);
  v = DateTime(d, t);
}

void CxLoadValue(KtStream& s, String& v) { s >> v; }

// With flag 0 the sign of the stored number is ignored: both 5 and -5 load as -5. With any other
// flag the number is taken as read.
void CxLoadValue(KtStream& s, CxDuration& v) {
  uint8_t positive = 0;
  int32_t seconds = 0;
  s >> positive >> seconds;
  if (!positive) {
    // The negative of the absolute value; -2^31 has no positive twin.
    const int64_t abs = seconds < 0 ? -int64_t{seconds} : seconds;
    // The negation is done in 64 bits: -2^31 becomes 2^31 and then -2^31 again, which fits
    // int32_t.
    seconds = static_cast<int32_t>(-abs);
  }
  v.SetSeconds(seconds);
}

// The guard comes first because a CxAny can hold another CxAny, and corrupt data could otherwise
// recurse without limit.
void CxLoadValue(KtStream& s, CxAny& v) {
  const CxLoadNesting nesting(s);
  if (!nesting.ok()) return;
  kbu::OUString name;
  CxLoadValue(s, name);
  CxPropertyType* type = s.good() ? CxPropertyType::GetPropertyType(name) : nullptr;
  if (!type) {
    // The value cannot be sized, so nothing after it can be read.
    v = CxAny();
    CxSetStreamCorrupt(s);
    return;
  }
  // The value must be given its type before loading, since type->Load fills the storage that
  // v.Get() answers.
  v = CxAny(type);
  type->Load(v.Get(), s);
}

// The version set on the stream selects the form: above CxStreamVersionOld it is UTF, otherwise a
// byte string decoded as Windows-1252.
void CxLoadValue(KtStream& s, kbu::OUString& v) {
  if (s.GetVersion() > CxStreamVersionOld) {
    v = UTFstream(s).readUTF();
    return;
  }
  String bytes;
  s >> bytes;
  v = StringToOUString(bytes, KBU_TEXTENCODING_MS_1252);
}

void CxLoadValue(KtStream& s, CxSplitUString& v) {
  kbu::OUString text;
  CxLoadValue(s, text);
  v.SetText(text);
}

KtStream& operator<<(KtStream& stream, const CxAny& value) {
  CxSaveValue(stream, value);
  return stream;
}

KtStream& operator>>(KtStream& stream, CxAny& value) {
  CxLoadValue(stream, value);
  return stream;
}

void CxListTypeBase::Save(const void* value, KtStream& stream) {
  const CxList& list = *static_cast<const CxList*>(value);
  stream << list.Count();
  for (unsigned short i = 0; i < list.Count(); ++i) pElementType->Save(list.GetObject_void(i), stream);
}

void CxListTypeBase::Load(void* value, KtStream& stream) {
  CxList& list = *static_cast<CxList*>(value);
  // Cleared before the nesting check, so a refused load leaves an empty list rather than the old
  // entries.
  list.Clear();
  CxLoadNesting nesting(stream);
  if (!nesting.ok()) return;
  uint16_t count = 0;
  stream >> count;
  // Entries of size 0 are charged to an allowance shared by the whole outermost load on this
  // thread, so that nested lists cannot multiply their counts unchecked.
  if (pElementType->SizeOf() == 0 && !nesting.TakeEmptyEntries(count)) return;
  for (uint16_t i = 0; i < count && stream.good(); ++i) {
    // Entries are appended before they are loaded, so a failure midway leaves the entries made so
    // far, including the one that failed.
    void* entry = list.CreateObject_void(list.Count());
    pElementType->Load(entry, stream);
  }
}

void CxMaybeVoidTypeBase::Save(const void* value, KtStream& stream) {
  void* element = GetElement(value);
  stream << static_cast<uint8_t>(element ? 1 : 0);
  if (element) pElementType->Save(element, stream);
}

// The value is a pointer to the element, null when void. An existing element is loaded in place;
// one is created only when there is none. A failed read of the flag leaves it 0 and makes the
// value void.
void CxMaybeVoidTypeBase::Load(void* value, KtStream& stream) {
  uint8_t present = 0;
  stream >> present;
  if (!present) {
    SetElement(nullptr, value);
    return;
  }
  void*& element = *static_cast<void**>(value);
  if (!element) pElementType->Create(nullptr, element);
  if (element) pElementType->Load(element, stream);
}

void CxSaveValue(KtStream& s, const Sequence<unsigned char>& v) {
  s << static_cast<int32_t>(v.getLength());
  if (v.getLength()) s.Write(v.getConstArray(), static_cast<size_t>(v.getLength()));
}

void CxLoadValue(KtStream& s, Sequence<unsigned char>& v) {
  int32_t length = 0;
  s >> length;
  // Emptied first, so that v stays empty on every early return below.
  v.realloc(0);
  if (!s.good()) return;
  if (length < 0) {
    CxSetStreamCorrupt(s);
    return;
  }
  // In pieces, so that a corrupt length cannot ask for more than the data.
  std::vector<uint8_t> bytes;
  uint8_t piece[4096];
  // A length of 5000 is read as 4096 and then 904 bytes; v is assigned only after the last piece
  // arrived whole.
  for (size_t left = static_cast<size_t>(length); left;) {
    const size_t want = std::min(left, sizeof piece);
    const size_t got = s.Read(piece, want);
    bytes.insert(bytes.end(), piece, piece + got);
    if (got < want) return;
    left -= got;
  }
  v = Sequence<unsigned char>(bytes.data(), static_cast<int32_t>(bytes.size()));
}
