// Process exclusion for store files, and the few file-system steps of a
// rebuild.
//
// A FileLock holds an flock() lock on the store file itself through a
// descriptor of its own. flock locks are separate from the POSIX record locks
// SQLite uses, and they conflict between open file descriptions, so a second
// opener is refused in this process as well as in any other.
//
// The descriptor must stay open until every SQLite connection to the file is
// closed: closing any descriptor of a file drops the process's POSIX locks on
// it, SQLite's included. Owners therefore close their connections first, and
// a file already locked in this process is refused before any descriptor is
// opened (a process-wide table of locked files, by device and inode).
#pragma once

#include <cstdint>
#include <string>

#include "tools/lockbytes.h"

namespace hpf {

class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { release(); }

  // Opens `path` (creating it when `create`) and locks it, exclusively when
  // `exclusive`, without waiting. kErrLocked when someone else holds it;
  // kErrNotFound, kErrReadOnly or kErrIo when it cannot be opened.
  KtErrCode acquire(const std::string& path, bool write, bool create, bool exclusive);
  void release();
  bool held() const { return fd_ >= 0; }
  // Reads up to `n` bytes at `offset` of the locked file; answers the number
  // read, or -1.
  long readAt(void* buf, size_t n, uint64_t offset) const;
  // The size of the locked file, or -1.
  int64_t size() const;

 private:
  int fd_ = -1;
  bool exclusive_ = false;
  uint64_t dev_ = 0, ino_ = 0;
};

// The store error code for an errno value.
KtErrCode mapErrno(int err);
bool fileExists(const std::string& path);
// fsyncs the directory that holds `path`, so renames and creations in it are
// durable.
KtErrCode syncParentDirectory(const std::string& path);
// fsyncs the file at `path`; only for files that no connection of this
// process has open (see above).
KtErrCode syncFile(const std::string& path);
// Copies the file `from` into the new file `to` with access rights `perms`
// and fsyncs the copy. Answers 0 or an errno value (EEXIST when `to` exists);
// a failed copy is removed. Reads `from` through a descriptor of its own, so
// the same caveat as for syncFile holds.
int copyFile(const std::string& from, const std::string& to, unsigned perms);

}  // namespace hpf
