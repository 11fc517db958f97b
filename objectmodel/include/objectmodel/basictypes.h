// The built-in property types: the void type, the simple value types and the
// string, typed-value and date-time types, each one process-wide object
// reached through its getter.
//
// Lifetime: the built-in types are created once, when the module starts, in
// their fixed order, and are never destroyed, so values held by objects that
// are destroyed late in process exit still find their types.
#pragma once

#include <cstring>
#include <new>

#include "objectmodel/conditions.h"
#include "objectmodel/cxlist.h"
#include "objectmodel/propertytype.h"
#include "objectmodel/storedvalues.h"

// OBX-PENDING: the value of "CxByteSequence" becomes Sequence<unsigned char>.
#include <vector>
using CxByteSequence = std::vector<unsigned char>;

// "CxVoid": the type of the empty value; size 0, every value equal.
class CxVoidPropertyType : public CxPropertyType {
 public:
  // The void type; made on the first call.
  static CxVoidPropertyType* GetPropertyType();

  void Init(void*) override {}
  void Deinit(void*) override {}
  void Copy(const void*, void*) override {}
  uint32_t SizeOf() override { return 0; }
  bool Equals(const void*, const void*) override { return true; }
  void Save(const void*, KtStream&) override {}
  void Load(void*, KtStream&) override {}
  bool FitsCondition(const void* value, unsigned short op, const CxAny& arg) override;

 private:
  CxVoidPropertyType();
};

// A plain number: Init zeroes it, Copy copies the bits, Equals compares with ==.
template <class T, class F>
class CxBasicType : public CxPropertyType {
 public:
  explicit CxBasicType(const kbu::OUString& name) : CxPropertyType(name, KindSimple) {}

  void Init(void* value) override { new (value) T(); }
  void Deinit(void*) override {}
  void Copy(const void* source, void* dest) override { std::memcpy(dest, source, sizeof(T)); }
  uint32_t SizeOf() override { return sizeof(T); }
  bool Equals(const void* a, const void* b) override {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
  }
  void Save(const void* value, KtStream& stream) override { CxSaveValue(stream, *static_cast<const T*>(value)); }
  void Load(void* value, KtStream& stream) override { CxLoadValue(stream, *static_cast<T*>(value)); }
  bool FitsCondition(const void* value, unsigned short op, const CxAny& arg) override {
    return F::Fits(this, value, op, arg);
  }
};

// A value with constructor and destructor: Init constructs it in place,
// Deinit destroys it, Copy assigns, Equals compares with T's ==.
template <class T, class F>
class CxCTorType : public CxPropertyType {
 public:
  explicit CxCTorType(const kbu::OUString& name) : CxPropertyType(name, KindSimple) {}

  void Init(void* value) override { new (value) T(); }
  void Deinit(void* value) override { static_cast<T*>(value)->~T(); }
  void Copy(const void* source, void* dest) override { *static_cast<T*>(dest) = *static_cast<const T*>(source); }
  uint32_t SizeOf() override { return sizeof(T); }
  bool Equals(const void* a, const void* b) override {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
  }
  void Save(const void* value, KtStream& stream) override { CxSaveValue(stream, *static_cast<const T*>(value)); }
  void Load(void* value, KtStream& stream) override { CxLoadValue(stream, *static_cast<T*>(value)); }
  bool FitsCondition(const void* value, unsigned short op, const CxAny& arg) override {
    return F::Fits(this, value, op, arg);
  }
};

CxPropertyType* BOOL_GetPropertyType();
CxPropertyType* INT16_GetPropertyType();
CxPropertyType* UINT16_GetPropertyType();
CxPropertyType* UINT32_GetPropertyType();
CxPropertyType* INT32_GetPropertyType();
CxPropertyType* double_GetPropertyType();
CxPropertyType* Time_GetPropertyType();
CxPropertyType* Date_GetPropertyType();
CxPropertyType* String_GetPropertyType();
CxPropertyType* CxDuration_GetPropertyType();
CxPropertyType* CxByteSequence_GetPropertyType();
CxPropertyType* CxAny_GetPropertyType();
CxPropertyType* UString_GetPropertyType();
CxPropertyType* CxSplitUString_GetPropertyType();
CxPropertyType* DateTime_GetPropertyType();

// Element types of typed lists of built-in values.
template <>
struct CxTypeOf<unsigned char> {
  static CxPropertyType* Get() { return BOOL_GetPropertyType(); }
};
template <>
struct CxTypeOf<short> {
  static CxPropertyType* Get() { return INT16_GetPropertyType(); }
};
template <>
struct CxTypeOf<unsigned short> {
  static CxPropertyType* Get() { return UINT16_GetPropertyType(); }
};
template <>
struct CxTypeOf<uint32_t> {
  static CxPropertyType* Get() { return UINT32_GetPropertyType(); }
};
template <>
struct CxTypeOf<int32_t> {
  static CxPropertyType* Get() { return INT32_GetPropertyType(); }
};
template <>
struct CxTypeOf<double> {
  static CxPropertyType* Get() { return double_GetPropertyType(); }
};
template <>
struct CxTypeOf<CxAny> {
  static CxPropertyType* Get() { return CxAny_GetPropertyType(); }
};
template <>
struct CxTypeOf<kbu::OUString> {
  static CxPropertyType* Get() { return UString_GetPropertyType(); }
};
template <>
struct CxTypeOf<Time> {
  static CxPropertyType* Get() { return Time_GetPropertyType(); }
};
template <>
struct CxTypeOf<Date> {
  static CxPropertyType* Get() { return Date_GetPropertyType(); }
};
template <>
struct CxTypeOf<DateTime> {
  static CxPropertyType* Get() { return DateTime_GetPropertyType(); }
};
template <>
struct CxTypeOf<String> {
  static CxPropertyType* Get() { return String_GetPropertyType(); }
};
template <>
struct CxTypeOf<CxDuration> {
  static CxPropertyType* Get() { return CxDuration_GetPropertyType(); }
};
template <>
struct CxTypeOf<CxSplitUString> {
  static CxPropertyType* Get() { return CxSplitUString_GetPropertyType(); }
};
