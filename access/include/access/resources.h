// CxResources: the "Resources" container of the calendar service, a record
// container of CxResource records, with the lookup of a resource by login.
//
// Thread safety: as CxObjectContainer.
#pragma once

#include "hpf/storedirectory.h"
#include "kbu/oustring.h"
#include "objectmodel/objectcontainer.h"

class CxResource;

class CxResources : public CxObjectContainer {
 public:
  // Opens the container `name` over `directory` with records of CxResource.
  CxResources(const kbu::OUString& name, const HpfStoreDirectoryRef& directory);

  // The first record in the container's order that is not marked removed and
  // whose "Login" equals `login` exactly (code unit by code unit); null when
  // none does, and always for the empty login, which is no login. The
  // record stays valid until it is purged (CleanUp); its "Uid" never
  // changes, its other values are read under the container's lock (hold a
  // CxObjectIterator of the container while reading them).
  CxResource* GetResourceByLogin(const kbu::OUString& login);
};
