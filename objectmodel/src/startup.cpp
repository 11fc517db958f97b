// Start-up of the type system. Everything here is created once, when the
// module is loaded, in this order (definition order within this unit):
//   1. the void type;
//   2. "BOOL", "INT16", "UINT16", "UINT32", "INT32", "double", "Time",
//      "Date", "String", "CxDuration", "CxByteSequence";
//   3. the class objects "CxPropertyName", "CxPropertyInfo",
//      "CxPropertyQuery", "CxQueryTerm", "CxPropertySetQuery",
//      "CxPropertyValue", "CxPropertySetUpdate", "CxContainerObject";
//   4. (the list conversions to the component model register with the
//      component-model structures, outside this library);
//   5. "CxAny", "UString", "CxSplitUString", "DateTime";
//   6. the class objects "CxSortInfo", "CxCursorDescriptor".
// The getters are defined here too, so that any use of a built-in type links
// this unit and runs its start-up. A getter called earlier (from another
// unit's start-up) creates its type then; creation is thread-safe either way.

#include "builtintypes.h"
#include "objectmodel/containerobject.h"
#include "objectmodel/duration.h"
#include "objectmodel/requestvalues.h"
#include "tools/string.h"

template <class T>
static CxPropertyType* Immortal(const char16_t* name) {
  return new T(kbu::OUString(name));
}

CxPropertyType* BOOL_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxBasicType<unsigned char, CxSimpleConditionFitter<unsigned char>>>(u"BOOL");
  return t;
}
CxPropertyType* INT16_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxBasicType<short, CxSimpleConditionFitter<short>>>(u"INT16");
  return t;
}
CxPropertyType* UINT16_GetPropertyType() {
  static CxPropertyType* t =
      Immortal<CxBasicType<unsigned short, CxSimpleConditionFitter<unsigned short>>>(u"UINT16");
  return t;
}
CxPropertyType* UINT32_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxBasicType<uint32_t, CxSimpleConditionFitter<uint32_t>>>(u"UINT32");
  return t;
}
CxPropertyType* INT32_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxBasicType<int32_t, CxSimpleConditionFitter<int32_t>>>(u"INT32");
  return t;
}
CxPropertyType* double_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxBasicType<double, CxSimpleConditionFitter<double>>>(u"double");
  return t;
}
CxPropertyType* Time_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxCTorType<Time, CxSimpleConditionFitter<Time>>>(u"Time");
  return t;
}
CxPropertyType* Date_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxCTorType<Date, CxSimpleConditionFitter<Date>>>(u"Date");
  return t;
}
CxPropertyType* String_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxCTorType<String, CxStringConditionFitter>>(u"String");
  return t;
}
CxPropertyType* CxDuration_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxCTorType<CxDuration, CxTrivialConditionFitter>>(u"CxDuration");
  return t;
}
CxPropertyType* CxByteSequence_GetPropertyType() {
  static CxPropertyType* t = Immortal<CxCTorType<CxByteSequence, CxTrivialConditionFitter>>(u"CxByteSequence");
  return t;
}
CxPropertyType* CxAny_GetPropertyType() {
  static CxPropertyType* t = new CxAnyPropertyType;
  return t;
}
CxPropertyType* UString_GetPropertyType() {
  static CxPropertyType* t = new CxUStringPropertyType;
  return t;
}
CxPropertyType* CxSplitUString_GetPropertyType() {
  static CxPropertyType* t = new CxSplitUStringPropertyType;
  return t;
}
CxPropertyType* DateTime_GetPropertyType() {
  static CxPropertyType* t = new CxDateTimePropertyType;
  return t;
}

namespace {
struct StartSimpleTypes {
  StartSimpleTypes() {
    CxVoidPropertyType::GetPropertyType();
    BOOL_GetPropertyType();
    INT16_GetPropertyType();
    UINT16_GetPropertyType();
    UINT32_GetPropertyType();
    INT32_GetPropertyType();
    double_GetPropertyType();
    Time_GetPropertyType();
    Date_GetPropertyType();
    String_GetPropertyType();
    CxDuration_GetPropertyType();
    CxByteSequence_GetPropertyType();
  }
};
const StartSimpleTypes aStartSimpleTypes;
}  // namespace

CxObjectClass<CxPropertyName> CxPropertyName::aClass(kbu::OUString(u"CxPropertyName"), 0);
CxObjectClass<CxPropertyInfo> CxPropertyInfo::aClass(kbu::OUString(u"CxPropertyInfo"), 0);
CxObjectClass<CxPropertyQuery> CxPropertyQuery::aClass(kbu::OUString(u"CxPropertyQuery"), 0);
CxObjectClass<CxQueryTerm> CxQueryTerm::aClass(kbu::OUString(u"CxQueryTerm"), 0);
CxObjectClass<CxPropertySetQuery> CxPropertySetQuery::aClass(kbu::OUString(u"CxPropertySetQuery"), 1);
CxObjectClass<CxPropertyValue> CxPropertyValue::aClass(kbu::OUString(u"CxPropertyValue"), 0);
CxObjectClass<CxPropertySetUpdate> CxPropertySetUpdate::aClass(kbu::OUString(u"CxPropertySetUpdate"), 0);
CxObjectClass<CxContainerObject> CxContainerObject::aClass(kbu::OUString(u"CxContainerObject"), 0);

namespace {
struct StartValueTypes {
  StartValueTypes() {
    CxAny_GetPropertyType();
    UString_GetPropertyType();
    CxSplitUString_GetPropertyType();
    DateTime_GetPropertyType();
  }
};
const StartValueTypes aStartValueTypes;
}  // namespace

CxObjectClass<CxSortInfo> CxSortInfo::aClass(kbu::OUString(u"CxSortInfo"), 0);
CxObjectClass<CxCursorDescriptor> CxCursorDescriptor::aClass(kbu::OUString(u"CxCursorDescriptor"), 2);
