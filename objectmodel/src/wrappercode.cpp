#include "objectmodel/wrappercode.h"

#include <memory>
#include <mutex>

#include "pyx/module.h"

namespace {
struct WrapperCode {
  std::mutex aLock;  // guards both members
  kbu::OUString aFileName;
  std::unique_ptr<pyx::OModule> pModule;  // set once a load succeeded
};

// Never destroyed: a loaded module stays loaded for the life of the process.
WrapperCode& TheWrapperCode() {
  static WrapperCode* w = new WrapperCode;
  return *w;
}
}  // namespace

void CxLoadWrapperCode() {
  WrapperCode& w = TheWrapperCode();
  std::lock_guard lock(w.aLock);
  if (w.pModule || w.aFileName.isEmpty()) return;
  auto module = std::make_unique<pyx::OModule>();
  if (module->load(w.aFileName)) w.pModule = std::move(module);
}

void CxSetWrapperCodeFileName(const kbu::OUString& fileName) {
  WrapperCode& w = TheWrapperCode();
  std::lock_guard lock(w.aLock);
  w.aFileName = fileName;
}
