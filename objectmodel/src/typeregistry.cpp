#include "typeregistry.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace cxreg {
namespace {

struct Registry {
  std::shared_mutex aLock;  // guards both members
  std::unordered_map<kbu::OUString, CxPropertyType*> aTypes;
  std::vector<CxPropertyType*> aOrder;  // the registered types, oldest first
  Registry() { aTypes.reserve(100); }
};

// Never destroyed: types of other units unregister during process exit in an
// order the language does not fix, and must still find the registry.
Registry& TheRegistry() {
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

void Register(CxPropertyType* type) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.aLock);
  if (r.aTypes.emplace(type->GetName(), type).second) r.aOrder.push_back(type);
}

void Unregister(CxPropertyType* type) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.aLock);
  auto it = r.aTypes.find(type->GetName());
  if (it == r.aTypes.end() || it->second != type) return;
  r.aTypes.erase(it);
  r.aOrder.erase(std::find(r.aOrder.begin(), r.aOrder.end(), type));
}

CxPropertyType* Find(const kbu::OUString& name) {
  Registry& r = TheRegistry();
  std::shared_lock lock(r.aLock);
  auto it = r.aTypes.find(name);
  return it == r.aTypes.end() ? nullptr : it->second;
}

void ForEach(void (*visit)(CxPropertyType*, void*), void* ctx) {
  Registry& r = TheRegistry();
  std::shared_lock lock(r.aLock);
  for (CxPropertyType* type : r.aOrder) visit(type, ctx);
}

}  // namespace cxreg
