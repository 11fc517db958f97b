/*
 * Describes the eight request structures field by field for calls made through reflections, and
 * converts the six list types to and from the vmp form of a sequence. Each descriptor is built on
 * first use and kept in a static, so callers share one pointer per type. List conversion goes
 * through a temporary sequence in both directions, relying on the element reflections defined here
 * and on the list traits in the header.
 */
#include "client_api/structures.h"

#include "objectmodel/propertytype.h"

namespace {

// A value without a type gives an empty name, so the null type pointer is never followed.
kbu::OUString anyType(const CxAny& a) { return a.GetType() ? a.GetType()->GetName() : kbu::OUString(); }
void setAnyType(CxAny& a, const kbu::OUString& name) { a.setType(name); }

// Returns the bytes by value, so the reader gets its own sequence and not a view into the CxAny.
Sequence<unsigned char> anyContent(const CxAny& a) {
  Sequence<unsigned char> bytes;
  a.getContent(bytes);
  return bytes;
}
void setAnyContent(CxAny& a, const Sequence<unsigned char>& bytes) { a.setContent(bytes); }

}  // namespace

// The two fields go through functions because neither is read as a plain member: the type travels
// as its name and the content as bytes. Type has to stay first. A writer that fills fields by
// index then sets the type before setAnyContent hands over the bytes; with the two swapped, the
// bytes would be loaded under the old type.
Reflection* CxAny_getReflection() {
  static Reflection* const r = obx::StructBuilder<CxAny>("com.zor.brix.schedule.CxAny")
                                   .field<kbu::OUString>("Type", &anyType, &setAnyType)
                                   .field<Sequence<unsigned char>>("Content", &anyContent, &setAnyContent)
                                   .build();
  return r;
}

Reflection* CxPropertyName_getReflection() {
  // Field order is the index order on the wire, here and in the builders below, so new fields
  // belong at the end and both sides need the same list.
  static Reflection* const r = obx::StructBuilder<CxPropertyName>("com.zor.brix.schedule.CxPropertyName")
                                   .field("PropertyName", &CxPropertyName::aPropertyName)
                                   .build();
  return r;
}

Reflection* CxPropertyValue_getReflection() {
  static Reflection* const r = obx::StructBuilder<CxPropertyValue>("com.zor.brix.schedule.CxPropertyValue")
                                   .field("PropertyName", &CxPropertyValue::aPropertyName)
                                   .field("Value", &CxPropertyValue::aValue)
                                   .build();
  return r;
}

Reflection* CxPropertySetUpdate_getReflection() {
  // Values is itself a list, so one update carries a nested sequence: index 0 gives the uid, 1 the
  // type and 2 the property values.
  static Reflection* const r = obx::StructBuilder<CxPropertySetUpdate>("com.zor.brix.schedule.CxPropertySetUpdate")
                                   .field("Uid", &CxPropertySetUpdate::aUid)
                                   .field("Type", &CxPropertySetUpdate::nType)
                                   .field("Values", &CxPropertySetUpdate::aValues)
                                   .build();
  return r;
}

Reflection* CxPropertyInfo_getReflection() {
  static Reflection* const r = obx::StructBuilder<CxPropertyInfo>("com.zor.brix.schedule.CxPropertyInfo")
                                   .field("PropertyName", &CxPropertyInfo::aPropertyName)
                                   .field("Type", &CxPropertyInfo::aType)
                                   .field("Default", &CxPropertyInfo::aDefault)
                                   .field("Flags", &CxPropertyInfo::nFlags)
                                   .build();
  return r;
}

Reflection* CxQueryTerm_getReflection() {
  static Reflection* const r = obx::StructBuilder<CxQueryTerm>("com.zor.brix.schedule.CxQueryTerm")
                                   .field("Function", &CxQueryTerm::aFunction)
                                   .field("Value", &CxQueryTerm::aValue)
                                   .field("Arguments", &CxQueryTerm::aArguments)
                                   .build();
  return r;
}

Reflection* CxPropertyQuery_getReflection() {
  static Reflection* const r = obx::StructBuilder<CxPropertyQuery>("com.zor.brix.schedule.CxPropertyQuery")
                                   .field("PropertyName", &CxPropertyQuery::aPropertyName)
                                   .field("Operator", &CxPropertyQuery::nOperator)
                                   .field("Value", &CxPropertyQuery::aValue)
                                   .build();
  return r;
}

Reflection* CxPropertySetQuery_getReflection() {
  // Only these two members are described; any other member keeps whatever a newly made structure
  // holds after a call through a reflection.
  static Reflection* const r = obx::StructBuilder<CxPropertySetQuery>("com.zor.brix.schedule.CxPropertySetQuery")
                                   .field("Type", &CxPropertySetQuery::nType)
                                   .field("Query", &CxPropertySetQuery::aQuery)
                                   .build();
  return r;
}

namespace {

template <class L, class E>
void listToVmp(const L& list, void*& vmp) {
  // The ObxAny owns the sequence that getValue points to, so it must live until smart2vmp returns;
  // hence the named local.
  ObxAny sequence = ObxAny::make(list);  // one copy of each element, in list order
  // The cast selects the overload for BaseSequence, not the list overloads defined below, which
  // would lead back here.
  smart2vmp(*static_cast<const BaseSequence*>(sequence.getValue()), vmp);
}

template <class L, class E>
void vmpToList(L& list, void* const& vmp) {
  // Existing entries stay, unlike in ListTraits::extract, which empties the list first: a name
  // list of two entries given a sequence of three ends with five. A caller that wants replacement
  // must clear the list beforehand.
  Sequence<E> s;
  vmp2smart(s, vmp);
  for (const E& e : s) list.Append(e);
}

}  // namespace

// Produces ordinary functions with the exact signatures declared in the header. A list type with a
// comma between its template arguments would be split by the preprocessor and would need an alias
// first.
#define CX_LIST_CONVERSIONS(L, E)                                            \
  void smart2vmp(const L& list, void*& vmp) { listToVmp<L, E>(list, vmp); } \
  void vmp2smart(L& list, void* const& vmp) { vmpToList<L, E>(list, vmp); }

// These six pairs match the registrations in CxRegisterInterfaceTypes; a new list type needs a
// declaration, a line here and a registered name there.
CX_LIST_CONVERSIONS(CxPropertyNameList, CxPropertyName)
CX_LIST_CONVERSIONS(CxPropertyValueList, CxPropertyValue)
CX_LIST_CONVERSIONS(CxMappedPropertyList<CxPropertyInfo>, CxPropertyInfo)
CX_LIST_CONVERSIONS(CxMappedPropertyList<CxPropertyQuery>, CxPropertyQuery)
CX_LIST_CONVERSIONS(CxMappedPropertyList<CxPropertySetUpdate>, CxPropertySetUpdate)
CX_LIST_CONVERSIONS(CxMappedPropertyList<CxQueryTerm>, CxQueryTerm)
