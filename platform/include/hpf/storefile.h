// HpfStoreFile: one structured store file holding a tree of directories and
// streams (see hpf/storedirectory.h). The file is an SQLite database in WAL
// mode; its layout is described in docs/platform.md, "Structured store".
//
// Opening: initialize(path, mode, page size) answers
//   0                 the store is open; getRootDirectory() gives its root.
//   kErrRebuild 3861  the file is not a store, or fails its integrity check.
//                     Nothing was changed in it. rebuildInPlace() (or
//                     rebuild() into a fresh file) saves what can be read.
//   kErrLocked        another HpfStoreFile, in this or another process, has
//                     the file open.
//   kErrNotFound      mode 1 and there is no such file.
//   kErrReadOnly      a write mode and the file or its directory cannot be
//                     written.
//   kErrUnsupported   the file was written by a newer format version.
//   kErrIo, kErrDiskFull, kErrInvalidArg (bad mode or page size).
// Mode 1 opens for reading only; modes 2 and 3 open for reading and writing
// and create the file when it is missing. The page size (a power of two from
// 512 to 65536) applies to a file that is created; an existing file keeps its
// own. After a failure the object may be initialised again.
//
// Durability: every write that answered 0 survives a crash of the process.
// With HpfDurability::Full (the default) it also survives a power loss or an
// operating-system crash, at the cost of one fsync of the write-ahead log per
// write. HpfDurability::Normal drops that fsync (the log is synced at
// checkpoints only): a power loss may lose the most recent acknowledged
// writes, but never leaves the file damaged.
//
// Thread safety: initialize() and setDurability() must not race with other
// calls on the same object; everything else may be called from any thread
// (see hpf/storedirectory.h for the directory operations).
#pragma once

#include <cstdint>
#include <string>

#include "hpf/storedirectory.h"
#include "pyx/object.h"
#include "tools/lockbytes.h"

enum class HpfDurability : uint8_t {
  Full,    // fsync at every acknowledged write: survives power loss
  Normal,  // fsync at checkpoints: survives a process crash
};

// What a rebuild copied.
struct HpfRebuildReport {
  uint32_t directories = 0;  // copied directories, the root not counted
  uint32_t streams = 0;      // copied streams
  uint32_t lost = 0;         // entries seen but unreadable or cut off from the root
};

class HpfStoreFile;
using HpfStoreFileRef = pyx::ORef<HpfStoreFile>;

class HpfStoreFile : public pyx::OReference {
 public:
  HpfStoreFile();
  HpfStoreFile(const HpfStoreFile&) = delete;
  HpfStoreFile& operator=(const HpfStoreFile&) = delete;
  ~HpfStoreFile() override;

  // Applies to the next initialize().
  void setDurability(HpfDurability d) { durability_ = d; }
  HpfDurability getDurability() const { return durability_; }

  // Opens (or creates) the store file at `path` (UTF-8 bytes).
  KtErrCode initialize(const std::string& path, uint16_t mode, uint32_t pageSize);
  bool isInitialized() const { return core_.is(); }
  // The root directory; empty while the store is not initialised.
  HpfStoreDirectoryRef getRootDirectory() const;
  // Closes this object's hold on the file (directories and streams still in
  // use keep it open until they are released).
  void close();

  // Copies every directory and stream that can still be read from the file
  // `src` into a fresh, checked store file `dst`, which must not exist. `src`
  // is only read. `src` must not be open; on failure `dst` is removed.
  static KtErrCode rebuild(const std::string& src, const std::string& dst,
                           HpfRebuildReport* report = nullptr);
  // Rebuilds the file at `path` into a fresh file in the same directory,
  // checks it, keeps the old file (and its write-ahead log) beside it under a
  // new name given in `*keptPath`, and then moves the fresh file into place
  // by an atomic rename. `path` always names either the old or the rebuilt
  // file; the old data is never deleted. On failure nothing is renamed.
  static KtErrCode rebuildInPlace(const std::string& path, std::string* keptPath = nullptr,
                                  HpfRebuildReport* report = nullptr);

 private:
  pyx::ORef<hpf::StoreCore> core_;
  HpfDurability durability_ = HpfDurability::Full;
};
