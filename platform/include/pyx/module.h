// OModule: a shared library loaded at run time by file name.
//
// A failed load leaves the object unloaded and may simply be tried again later
// (for example when the file appears). The destructor unloads a loaded module;
// owners that need a module for the rest of the process keep the object alive.
//
// Thread safety: none; callers that share a module object serialise their use.
#pragma once

#include <string>

#include "kbu/oustring.h"

namespace pyx {

class OModule {
 public:
  OModule() = default;
  OModule(const OModule&) = delete;
  OModule& operator=(const OModule&) = delete;
  ~OModule();

  // Loads the module `fileName` (a path, or a bare name searched along the
  // system's library path). Unloads a module loaded before. Answers false when
  // the file is missing or not a loadable module.
  bool load(const kbu::OUString& fileName);
  void unload();
  bool isLoaded() const { return handle_ != nullptr; }
  // The address of an exported symbol; null when not loaded or not found.
  void* getSymbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace pyx
