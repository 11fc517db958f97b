// CxGroup: a record of the "Groups" container. Version 0, derived from
// CxContainerObject: 0 "Uid", 1 "LastModified", 2 "Name" (UString, empty).
//
// Thread safety: none; the container that holds a record serialises access.
#pragma once

#include "kbu/oustring.h"
#include "objectmodel/containerobject.h"

class CxGroup : public CxContainerObject {
  CX_OBJECT_CLASS(CxGroup, CxContainerObject)
  kbu::OUString aName;  // "Name"
};
