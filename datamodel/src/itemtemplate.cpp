/*
 * Registers the three text properties of CxTemplate; the member aTemplateUid appears under the
 * shorter property name "Uid".
 */
#include "datamodel/itemtemplate.h"

#include "objectmodel/basictypes.h"

void CxTemplate::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  CX_ADD_PROPERTY(c, CxTemplate, u"Name", aName, text);
  CX_ADD_PROPERTY(c, CxTemplate, u"ContainerType", aContainerType, text);
  CX_ADD_PROPERTY(c, CxTemplate, u"Uid", aTemplateUid, text);
}
