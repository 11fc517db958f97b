// The reference members of scheduled items: references to records of other
// containers (CxPropertySetReference, list "RelatedObjects"), attachments
// (CxAttachment, "Attachments"), named links (CxLink, "Links") and typed
// references (CxReference, "References").
//
// Each is an object class without a base class object; its properties, in
// the order of the comments below, are its accessor order and stored order;
// all have flags 0. None converts older versions beyond the generic copy.
//
// Thread safety: none; the item that holds a member serialises access.
#pragma once

#include "kbu/oustring.h"
#include "objectmodel/objectclass.h"

// Version 0.
class CxPropertySetReference : public CxObject {
  CX_OBJECT_CLASS(CxPropertySetReference, CxObject)
  // Declared in another order than they are registered: "URL" is
  // accessor 0, "Uid" 1, "Container" 2, "UserUid" 3.
  kbu::OUString aUid;
  kbu::OUString aURL;
  kbu::OUString aContainer;
  kbu::OUString aUserUid;
};

// Version 0. Its content is held elsewhere, under "ContentUid".
class CxAttachment : public CxObject {
  CX_OBJECT_CLASS(CxAttachment, CxObject)
  kbu::OUString aMimeType;    // "MimeType"
  kbu::OUString aName;        // "Name"
  kbu::OUString aContentUid;  // "ContentUid"
};

// Version 1.
class CxLink : public CxObject {
  CX_OBJECT_CLASS(CxLink, CxObject)
  kbu::OUString aName;  // "Name"
  kbu::OUString aURL;   // "URL"
};

// Version 1.
class CxReference : public CxObject {
  CX_OBJECT_CLASS(CxReference, CxObject)
  kbu::OUString aType;  // "Type"
  kbu::OUString aName;  // "Name"
  kbu::OUString aURL;   // "URL"
};
