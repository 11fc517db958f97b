// KtFileLockBytes: a byte container over one open file (POSIX descriptor).
//
// Open modes are the KtStream mode bits (tools/stream.h): read (1), write (2)
// and truncate (8). Write without read creates a missing file (mode 0666
// less the umask); truncate empties it. Read with write opens an existing
// file for both and falls back to reading only when the file may not be
// written; it never creates one. Flush makes written bytes durable
// (fdatasync). The descriptor closes with the object.
//
// Thread safety: positioned reads and writes (pread/pwrite) on one descriptor,
// so concurrent calls do not disturb each other's positions; the stream above
// serialises its own use.
#pragma once

#include <string>

#include "tools/lockbytes.h"

class KtFileLockBytes final : public KtLockBytes {
 public:
  // Opens `path`; on failure *error is set and the object answers that code.
  KtFileLockBytes(const std::string& path, uint16_t mode, KtErrCode* error);
  ~KtFileLockBytes() override;
  KtFileLockBytes(const KtFileLockBytes&) = delete;
  KtFileLockBytes& operator=(const KtFileLockBytes&) = delete;

  bool IsWritable() const { return writable_; }

  KtErrCode ReadAt(uint64_t pos, void* buf, size_t count, size_t* read) const override;
  KtErrCode WriteAt(uint64_t pos, const void* buf, size_t count, size_t* written) override;
  KtErrCode Flush() override;
  KtErrCode SetSize(uint64_t size) override;
  KtErrCode Stat(uint64_t* size) const override;

 private:
  int fd_ = -1;
  bool writable_ = false;
  KtErrCode openError_ = ktlb::kOk;
};
