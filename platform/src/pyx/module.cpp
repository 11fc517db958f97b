/*
 * Owns one dlopen handle: loading closes the previous library first, so a failed load leaves none,
 * and symbols must not be used after unload.
 */
#include "pyx/module.h"

#include <dlfcn.h>

namespace pyx {

OModule::~OModule() { unload(); }

bool OModule::load(const kbu::OUString& fileName) {
  unload();
  std::string path = fileName.toUtf8();
  if (path.empty()) return false;
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void OModule::unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* OModule::getSymbol(const char* name) const {
  return handle_ && name ? dlsym(handle_, name) : nullptr;
}

}  // namespace pyx
