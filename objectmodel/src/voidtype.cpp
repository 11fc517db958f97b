#include "objectmodel/basictypes.h"

CxVoidPropertyType::CxVoidPropertyType() : CxPropertyType(kbu::OUString(u"CxVoid"), KindSimple) {}

CxVoidPropertyType* CxVoidPropertyType::GetPropertyType() {
  // Never destroyed: values and types of every unit refer to it until the
  // process ends.
  static CxVoidPropertyType* type = new CxVoidPropertyType;
  return type;
}

bool CxVoidPropertyType::FitsCondition(const void*, unsigned short op, const CxAny& arg) {
  return CxVoidFitsCondition(op, arg);
}
