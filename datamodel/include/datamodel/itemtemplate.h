// CxTemplate: a template record. Version 0, derived from CxContainerObject:
// 0 "Uid" and 1 "LastModified" of the record, then 2 "Name", 3
// "ContainerType" and 4 "Uid", all UString, empty.
//
// The second "Uid" hides the record's: lookups by name take the last
// accessor of a name, so "Uid" by name reads and writes the template's own
// uid, and the record uid is reached by accessor 0 only. Nothing refers to
// the class by class; it is reached by type name.
//
// Thread safety: none; the container that holds a record serialises access.
#pragma once

#include "kbu/oustring.h"
#include "objectmodel/containerobject.h"

class CxTemplate : public CxContainerObject {
  CX_OBJECT_CLASS(CxTemplate, CxContainerObject)
  kbu::OUString aName;           // "Name"
  kbu::OUString aContainerType;  // "ContainerType"
  kbu::OUString aTemplateUid;    // the template's own "Uid"
};
