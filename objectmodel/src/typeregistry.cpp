#include "typeregistry.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace cxreg {
namespace {

struct Registry {
  std::shared_mutex aLock;  // guards aTypes
  std::unordered_map<kbu::OUString, CxPropertyType*> aTypes;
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
  r.aTypes.emplace(type->GetName(), type);
}

void Unregister(CxPropertyType* type) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.aLock);
  auto it = r.aTypes.find(type->GetName());
  if (it != r.aTypes.end() && it->second == type) r.aTypes.erase(it);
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
  for (auto& [name, type] : r.aTypes) visit(type, ctx);
}

}  // namespace cxreg
