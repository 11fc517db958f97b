/*
 * Holds one reference to an open StoreCore: initialize obtains it, root directories share it, and
 * close drops only this object's own.
 */
#include "hpf/storefile.h"

#include "hpf/store_core.h"
#include "hpf/store_schema.h"

HpfStoreFile::HpfStoreFile() = default;

HpfStoreFile::~HpfStoreFile() = default;

KtErrCode HpfStoreFile::initialize(const std::string& path, uint16_t mode, uint32_t pageSize) {
  // An open file must be closed before it can be initialized again.
  if (core_) return ktlb::kErrInvalidArg;
  return hpf::StoreCore::open(path, mode, pageSize, durability_, &core_);
}

HpfStoreDirectoryRef HpfStoreFile::getRootDirectory() const {
  if (!core_) return HpfStoreDirectoryRef();
  return HpfStoreDirectoryRef(new HpfStoreDirectory(core_, hpf::kRootId));
}

void HpfStoreFile::close() { core_.clear(); }
