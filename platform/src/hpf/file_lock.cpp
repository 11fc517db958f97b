/*
 * Takes non-blocking flock locks on files and does the stat, sync and copy steps around them.
 * Acquiring and releasing a lock keep a process-wide table in step with the held descriptor, both
 * under one mutex, so threads see the table and the flock change together. The sync helpers answer
 * store codes, while the copy answers the raw errno value.
 */
#include "hpf/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace hpf {

namespace {
// Files locked by this process: (device, inode) -> number of shared holders,
// or -1 for an exclusive holder.
std::mutex gLockedMutex;
// Callers hold gLockedMutex. The map is never deleted, so a lock released during static
// destruction still finds it.
std::map<std::pair<uint64_t, uint64_t>, int>& lockedFiles() {
  static auto* files = new std::map<std::pair<uint64_t, uint64_t>, int>();
  return *files;
}
}  // namespace

KtErrCode mapErrno(int err) {
  switch (err) {
    case 0: return ktlb::kOk;
    case ENOENT:
    case ENOTDIR: return ktlb::kErrNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ktlb::kErrReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ktlb::kErrDiskFull;
    case EWOULDBLOCK: return ktlb::kErrLocked;
    case EINVAL:
    case ENAMETOOLONG:
    case EISDIR: return ktlb::kErrInvalidArg;
    default: return ktlb::kErrIo;
  }
}

KtErrCode FileLock::acquire(const std::string& path, bool write, bool create, bool exclusive) {
  // Must come before the guard: release() locks the same non-recursive mutex.
  release();
  std::lock_guard<std::mutex> g(gLockedMutex);
  auto& files = lockedFiles();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    auto it = files.find({st.st_dev, st.st_ino});
    // A count of 2 admits another shared holder but refuses an exclusive one; -1 refuses both.
    if (it != files.end() && (exclusive || it->second < 0)) return ktlb::kErrLocked;
  }
  int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | (create ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return mapErrno(errno);
  // Refills st from the opened file, so the table key below is that of the file really locked.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ktlb::kErrInvalidArg;
  }
  int rc;
  do {
    rc = flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? ktlb::kErrLocked : mapErrno(err);
  }
  fd_ = fd;
  exclusive_ = exclusive;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  // A new entry starts at 0: the first shared holder makes it 1, the second 2.
  int& holders = files[{dev_, ino_}];
  holders = exclusive ? -1 : holders + 1;
  return ktlb::kOk;
}

void FileLock::release() {
  if (fd_ < 0) return;
  std::lock_guard<std::mutex> g(gLockedMutex);
  auto& files = lockedFiles();
  auto it = files.find({dev_, ino_});
  // An exclusive entry of -1 is erased outright; a shared count of 2 drops to 1 and stays.
  if (it != files.end() && (exclusive_ || --it->second == 0)) files.erase(it);
  ::close(fd_);  // closing drops the flock
  fd_ = -1;
}

long FileLock::readAt(void* buf, size_t n, uint64_t offset) const {
  ssize_t r;
  do {
    r = ::pread(fd_, buf, n, static_cast<off_t>(offset));
  } while (r < 0 && errno == EINTR);
  return static_cast<long>(r);
}

int64_t FileLock::size() const {
  struct stat st {};
  return fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool fileExists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

static KtErrCode syncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return mapErrno(errno);
  KtErrCode rc = ::fsync(fd) == 0 ? ktlb::kOk : mapErrno(errno);
  ::close(fd);
  return rc;
}

KtErrCode syncParentDirectory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // "a/b" gives "a", "/b" gives "/" and "b" gives ".".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return syncPath(dir, O_RDONLY | O_DIRECTORY);
}

KtErrCode syncFile(const std::string& path) { return syncPath(path, O_RDONLY); }

int copyFile(const std::string& from, const std::string& to, unsigned perms) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms & 0777);
  // Returns before the unlink below, so a file that already existed is left alone.
  if (out < 0) {
    int err = errno;
    ::close(in);
    return err;
  }
  // The umask may have cut the mode given to open: 0666 under 022 became 0644.
  int err = ::fchmod(out, perms & 0777) == 0 ? 0 : errno;
  std::vector<char> buf(1 << 20);
  while (err == 0) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n && err == 0;) {
      ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
      if (w >= 0) done += w;
      else if (errno != EINTR) err = errno;
    }
  }
  if (err == 0 && ::fsync(out) != 0) err = errno;
  if (::close(out) != 0 && err == 0) err = errno;
  ::close(in);
  if (err != 0) ::unlink(to.c_str());
  return err;
}

}  // namespace hpf
