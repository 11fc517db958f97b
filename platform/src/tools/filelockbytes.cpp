/*
 * Reads and writes one open file at explicit positions and turns errno values into the library's
 * error codes. The constructor settles the descriptor, whether it may be written and the opening
 * error; when opening failed, later operations return that stored error. Transfers loop until the
 * requested count is done, the file ends or a call fails.
 */
#include "tools/filelockbytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/stream.h"

namespace {

KtErrCode FromErrno(int e) {
  // Values not listed become the general I/O error.
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return ktlb::kErrNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ktlb::kErrReadOnly;
    case ENOSPC:
    case EDQUOT:
      return ktlb::kErrDiskFull;
    case EINVAL:
    case EISDIR:
    case ENAMETOOLONG:
      return ktlb::kErrInvalidArg;
    case EWOULDBLOCK:
      return ktlb::kErrLocked;
    default:
      return ktlb::kErrIo;
  }
}

}  // namespace

KtFileLockBytes::KtFileLockBytes(const std::string& path, uint16_t mode, KtErrCode* error) {
  const bool read = mode & ktstream::kRead;
  const bool write = mode & ktstream::kWrite;
  if (path.find('\0') != std::string::npos) {  // open() would name another file
    openError_ = ktlb::kErrInvalidArg;
    if (error) *error = openError_;
    return;
  }
  int flags = O_CLOEXEC;
  if (read && write) {
    flags |= O_RDWR;
  } else if (write) {
    flags |= O_WRONLY | O_CREAT;
  } else {
    flags |= O_RDONLY;
  }
  // Truncating also adds O_CREAT, so reading and writing with kTrunc creates a missing file, which
  // reading and writing alone does not.
  if (write && (mode & ktstream::kTrunc)) flags |= O_CREAT | O_TRUNC;
  fd_ = ::open(path.c_str(), flags, 0666);
  writable_ = write;
  // Only a refused write permission leads to the second, read-only attempt. It omits O_TRUNC, so
  // the contents stay, and if it fails too, its own errno is the one reported.
  if (fd_ < 0 && read && write && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    writable_ = false;
  }
  if (fd_ < 0) {
    openError_ = FromErrno(errno);
    writable_ = false;
  } else {
    struct stat st {};
    // Opening a directory for reading succeeds on POSIX, so it has to be detected and rejected
    // afterwards.
    if (fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      openError_ = ktlb::kErrInvalidArg;
    }
  }
  if (error) *error = openError_;
}

KtFileLockBytes::~KtFileLockBytes() {
  if (fd_ >= 0) ::close(fd_);
}

// Reaching the end of the file is not an error: asking for 20 bytes at position 90 of a 100-byte
// file returns kOk with *read at 10, so callers must check the count.
KtErrCode KtFileLockBytes::ReadAt(uint64_t pos, void* buf, size_t count, size_t* read) const {
  if (read) *read = 0;
  if (fd_ < 0) return openError_;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, static_cast<char*>(buf) + done, count - done, static_cast<off_t>(pos + done));
    if (n < 0) {
      // A signal interrupted the call before it moved any data, so the same range is tried again.
      if (errno == EINTR) continue;
      if (read) *read = done;
      return FromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (read) *read = done;
  return ktlb::kOk;
}

KtErrCode KtFileLockBytes::WriteAt(uint64_t pos, const void* buf, size_t count, size_t* written) {
  if (written) *written = 0;
  if (fd_ < 0) return openError_;
  if (!writable_) return ktlb::kErrReadOnly;
  size_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::pwrite(fd_, static_cast<const char*>(buf) + done, count - done, static_cast<off_t>(pos + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes written before the failure stay in the file, and the count tells the caller how
      // many.
      if (written) *written = done;
      return FromErrno(errno);
    }
    done += static_cast<size_t>(n);
  }
  if (written) *written = done;
  return ktlb::kOk;
}

KtErrCode KtFileLockBytes::Flush() {
  if (fd_ < 0) return openError_;
  // Nothing can have been written through a read-only descriptor, so this counts as success.
  if (!writable_) return ktlb::kOk;
  return ::fdatasync(fd_) == 0 ? ktlb::kOk : FromErrno(errno);
}

KtErrCode KtFileLockBytes::SetSize(uint64_t size) {
  if (fd_ < 0) return openError_;
  if (!writable_) return ktlb::kErrReadOnly;
  // Growing the file fills the new part with zero bytes.
  return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? ktlb::kOk : FromErrno(errno);
}

KtErrCode KtFileLockBytes::Stat(uint64_t* size) const {
  *size = 0;
  if (fd_ < 0) return openError_;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return FromErrno(errno);
  *size = static_cast<uint64_t>(st.st_size);
  return ktlb::kOk;
}
