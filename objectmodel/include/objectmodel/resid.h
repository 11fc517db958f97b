// CxResId: a resource of the module's resource file "cx569" (resource type
// 256, on the module's resource manager).
//
// Thread safety: InitResMgr and GetResManager may be called from any thread;
// the manager itself locks while a resource is read (tools/resmgr.h).
#pragma once

#include <cstdint>

#include "tools/resmgr.h"
#include "tools/string.h"

class CxResId : public ResId {
 public:
  // Resource `id` on the manager that exists at construction (none before
  // InitResMgr ran).
  explicit CxResId(uint16_t id);

  // Creates the module's resource manager once ("cx569", language 1023). The
  // host calls it before any resource text is needed; the system never does.
  // `path` is handed on to the platform when no application object exists.
  static void InitResMgr();
  static void InitResMgr(const String& path);
  // The module's resource manager; null until InitResMgr, or when the file
  // was not found.
  static ResMgr* GetResManager();
};
