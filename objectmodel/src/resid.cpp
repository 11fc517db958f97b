/*
 * Creates one resource manager for the process and loads strings through it. Call InitResMgr
 * first: a CxResId takes the manager present when it is constructed, even if that is null.
 */
#include "objectmodel/resid.h"

#include <atomic>
#include <mutex>

#include "app/application.h"

namespace {
std::atomic<ResMgr*> gResMgr{nullptr};
std::mutex gResMgrLock;  // serialises the creation of gResMgr

// The first creation wins and later paths are ignored. The path matters only without an
// application object.
void Create(const char* path) {
  std::lock_guard lock(gResMgrLock);
  if (gResMgr.load()) return;
  const String name = String("cx") + String::CreateFromInt32(569);
  gResMgr.store(GetpApp() ? ResMgr::CreateResMgr(name.GetBuffer(), LANGUAGE_SYSTEM)
                          : ResMgr::CreateResMgr(name.GetBuffer(), LANGUAGE_SYSTEM, nullptr, path));
}
}  // namespace

CxResId::CxResId(uint16_t id) : ResId(id, gResMgr.load()) { SetRT(RSC_STRING); }

void CxResId::InitResMgr() { Create(nullptr); }

void CxResId::InitResMgr(const String& path) { Create(path.IsEmpty() ? nullptr : path.GetBuffer()); }

ResMgr* CxResId::GetResManager() { return gResMgr.load(); }
