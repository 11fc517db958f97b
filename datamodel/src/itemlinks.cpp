/*
 * Registers the text properties of four small record classes that describe something kept
 * elsewhere by URL, uid or name. The functions only tie members to property names; no text is
 * checked or resolved here.
 */
#include "datamodel/itemlinks.h"

#include "objectmodel/basictypes.h"

void CxPropertySetReference::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  CX_ADD_PROPERTY(c, CxPropertySetReference, u"URL", aURL, text);
  CX_ADD_PROPERTY(c, CxPropertySetReference, u"Uid", aUid, text);
  CX_ADD_PROPERTY(c, CxPropertySetReference, u"Container", aContainer, text);
  CX_ADD_PROPERTY(c, CxPropertySetReference, u"UserUid", aUserUid, text);
}

// The content itself is not among the properties registered here: the record carries its type, its
// name and the uid in ContentUid.
void CxAttachment::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  CX_ADD_PROPERTY(c, CxAttachment, u"MimeType", aMimeType, text);
  CX_ADD_PROPERTY(c, CxAttachment, u"Name", aName, text);
  CX_ADD_PROPERTY(c, CxAttachment, u"ContentUid", aContentUid, text);
}

void CxLink::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxLink, u"Name", aName, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxLink, u"URL", aURL, UString_GetPropertyType());
}

void CxReference::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  CX_ADD_PROPERTY(c, CxReference, u"Type", aType, text);
  CX_ADD_PROPERTY(c, CxReference, u"Name", aName, text);
  CX_ADD_PROPERTY(c, CxReference, u"URL", aURL, text);
}
