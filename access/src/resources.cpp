/*
 * Keeps resource records in an object container and finds one by its login with a linear scan.
 */
#include "access/resources.h"

#include <memory>

#include "datamodel/resource.h"

CxResources::CxResources(const kbu::OUString& name, const HpfStoreDirectoryRef& directory)
    : CxObjectContainer(name, directory, CxResource::StaticGetClass()) {}

CxResource* CxResources::GetResourceByLogin(const kbu::OUString& login) {
  // An empty login matches nothing, even if a record has none.
  if (login.isEmpty()) return nullptr;
  const std::unique_ptr<CxObjectIterator> it(CreateObjectIterator(CxPropertySetQuery()));
  while (it->HasMoreElements()) {
    CxContainerObject* record = it->Next();
    if (record->bRemoved || !record->GetClass().IsDerivedOf(CxResource::StaticGetClass())) continue;
    CxResource* resource = static_cast<CxResource*>(record);
    // Returns the record the iterator yields, not a copy.
    if (resource->aLogin == login) return resource;
  }
  return nullptr;
}
