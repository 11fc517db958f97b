// The interface structures: component-model views of the object model's
// request values. The value memory of each structure is the request value
// object itself, so in-process calls pass the objects; calls through
// reflections (a remote bridge) carry only these fields, read and written by
// index:
//
//   "com.zor.brix.schedule.CxAny"                0 Type (the value's type name), 1 Content (its bytes)
//   "com.zor.brix.schedule.CxPropertyName"       0 PropertyName
//   "com.zor.brix.schedule.CxPropertyValue"      0 PropertyName, 1 Value
//   "com.zor.brix.schedule.CxPropertySetUpdate"  0 Uid, 1 Type, 2 Values
//   "com.zor.brix.schedule.CxPropertyInfo"       0 PropertyName, 1 Type, 2 Default, 3 Flags
//   "com.zor.brix.schedule.CxQueryTerm"          0 Function, 1 Value, 2 Arguments
//   "com.zor.brix.schedule.CxPropertyQuery"      0 PropertyName, 1 Operator, 2 Value
//   "com.zor.brix.schedule.CxPropertySetQuery"   0 Type, 1 Query
//
// What does not travel: the handles of CxPropertyName, CxPropertyValue and
// CxPropertyQuery (they arrive as 65535) and the term of CxPropertySetQuery.
// A CxAny is written Type first, then Content: Content is loaded in the type
// the value has at that moment.
//
// The lists travel as sequences of their structures, element by element in
// list order (TypeTraits below; smart2vmp/vmp2smart for the registered
// conversions "[]com.zor.brix.schedule." + structure name).
#pragma once

#include "objectmodel/cxany.h"
#include "objectmodel/requestvalues.h"
#include "obx/declare.h"
#include "obx/sequence.h"
#include "obx/typetraits.h"

OBX_DECLARE_TYPE(CxAny)
OBX_DECLARE_TYPE(CxPropertyName)
OBX_DECLARE_TYPE(CxPropertyValue)
OBX_DECLARE_TYPE(CxPropertySetUpdate)
OBX_DECLARE_TYPE(CxPropertyInfo)
OBX_DECLARE_TYPE(CxQueryTerm)
OBX_DECLARE_TYPE(CxPropertyQuery)
OBX_DECLARE_TYPE(CxPropertySetQuery)

namespace cx_api {

// A list of request values of class E travels as Sequence<E>. Reading a list
// back replaces its entries.
template <class L, class E>
struct ListTraits {
  static constexpr bool direct = false;
  static Reflection* reflection() { return Reflection::sequenceOf(obx::TypeTraits<E>::reflection()); }
  static void wrap(ObxAny& out, const L& list) {
    Sequence<E> s(list.Count());
    for (unsigned short i = 0; i < list.Count(); ++i) s[i] = *list.GetObject(i);
    out = ObxAny::make(s);
  }
  static bool extract(const ObxAny& in, L& list) {
    Sequence<E> s;
    if (!in.get(s)) return false;
    list.SetSize(0);
    for (const E& e : s) list.Append(e);
    return true;
  }
};

}  // namespace cx_api

template <>
struct obx::TypeTraits<CxPropertyNameList> : cx_api::ListTraits<CxPropertyNameList, CxPropertyName> {};
template <>
struct obx::TypeTraits<CxPropertyValueList> : cx_api::ListTraits<CxPropertyValueList, CxPropertyValue> {};
template <class E>
struct obx::TypeTraits<CxMappedPropertyList<E>> : cx_api::ListTraits<CxMappedPropertyList<E>, E> {};
template <>
struct obx::TypeTraits<CxPropertyList<CxQueryTerm>> : cx_api::ListTraits<CxPropertyList<CxQueryTerm>, CxQueryTerm> {};

// The sequence conversions of the six lists: smart2vmp makes the vmp form of
// the sequence (one copy of each element, handles included, in list order);
// vmp2smart appends a copy of every entry of such a sequence to the list.
void smart2vmp(const CxPropertyNameList& list, void*& vmp);
void vmp2smart(CxPropertyNameList& list, void* const& vmp);
void smart2vmp(const CxPropertyValueList& list, void*& vmp);
void vmp2smart(CxPropertyValueList& list, void* const& vmp);
void smart2vmp(const CxMappedPropertyList<CxPropertyInfo>& list, void*& vmp);
void vmp2smart(CxMappedPropertyList<CxPropertyInfo>& list, void* const& vmp);
void smart2vmp(const CxMappedPropertyList<CxPropertyQuery>& list, void*& vmp);
void vmp2smart(CxMappedPropertyList<CxPropertyQuery>& list, void* const& vmp);
void smart2vmp(const CxMappedPropertyList<CxPropertySetUpdate>& list, void*& vmp);
void vmp2smart(CxMappedPropertyList<CxPropertySetUpdate>& list, void* const& vmp);
void smart2vmp(const CxMappedPropertyList<CxQueryTerm>& list, void*& vmp);
void vmp2smart(CxMappedPropertyList<CxQueryTerm>& list, void* const& vmp);
