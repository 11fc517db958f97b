/*
 * Gives record classes their common properties: the uid and the time of the last change.
 */
#include "objectmodel/containerobject.h"

#include "objectmodel/basictypes.h"

void CxContainerObject::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxContainerObject, u"Uid", aUid, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxContainerObject, u"LastModified", aLastModified, DateTime_GetPropertyType());
}
