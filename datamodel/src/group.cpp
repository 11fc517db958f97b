/*
 * Registers the text property Name for CxGroup.
 */
#include "datamodel/group.h"

#include "objectmodel/basictypes.h"

void CxGroup::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxGroup, u"Name", aName, UString_GetPropertyType());
}
