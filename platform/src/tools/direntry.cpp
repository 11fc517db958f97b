/*
 * Holds a path as text and offers naming, joining and file operations on it. Name, parent and
 * comparison go through FullOf, which makes the path absolute, while the file operations use the
 * stored text. File system errors are collected in error codes and come back as false or as empty
 * text.
 */
#include "tools/direntry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string RandomHex16() {
  // One generator per thread, so callers need no lock.
  static thread_local std::mt19937_64 gen{[] {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
  }()};
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(gen()));
  return buf;
}

bool Present(const fs::path& p) {
  // Looks at the link itself, so a dangling link counts as present here although Exists, which
  // follows links, says no.
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// The absolute, normalised form of `path`; empty when it cannot be had.
std::string FullOf(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  if (ec) return std::string();
  // Dots are resolved in the text only, without following links. The trailing slash goes so that
  // "/a/b/" and "/a/b" compare equal, while the root keeps its own.
  std::string full = p.lexically_normal().string();
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  return full;
}

String Out(const std::string& s) { return String(std::string_view(s)); }

}  // namespace

DirEntry::DirEntry(const String& path, uint16_t /*style*/)
    : path_(path.IsEmpty() ? std::string(".") : std::string(path.GetView())) {}

DirEntry::DirEntry(DirEntryKind /*kind*/) {
  const char* tmp = std::getenv("TMPDIR");
  path_ = tmp && *tmp ? tmp : "/tmp";
}

String DirEntry::GetFull(uint16_t /*style*/, size_t maxLen) const {
  const std::string full = FullOf(path_);
  // A path that is too long gives an empty string, not a shortened one that would name something
  // else.
  return full.size() > std::min<size_t>(maxLen, STRING_MAXLEN) ? String() : Out(full);
}

String DirEntry::GetName() const {
  const std::string full = FullOf(path_);
  const size_t slash = full.rfind('/');
  return Out(slash == std::string::npos ? full : full.substr(slash + 1));
}

DirEntry DirEntry::GetPath() const {
  const std::string full = FullOf(path_);
  const size_t slash = full.rfind('/');
  // The parent of "/a" is the root, and the root is its own parent.
  if (slash == std::string::npos || slash == 0) return DirEntry("/");
  return DirEntry(Out(full.substr(0, slash)));
}

DirEntry DirEntry::TempName() const {
  for (;;) {
    DirEntry candidate = *this + DirEntry(Out("cx" + RandomHex16()));
    // The name is only checked, not created, so it is not reserved for the caller.
    if (!Present(candidate.path_)) return candidate;
  }
}

DirEntry& DirEntry::operator+=(const DirEntry& sub) {
  // An absolute right side replaces the path and "." adds nothing; otherwise "a" and "b" join to
  // "a/b".
  if (!sub.path_.empty() && sub.path_[0] == '/') {
    path_ = sub.path_;
  } else if (sub.path_ != ".") {
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += sub.path_;
  }
  return *this;
}

bool operator==(const DirEntry& a, const DirEntry& b) { return FullOf(a.path_) == FullOf(b.path_); }

bool DirEntry::Exists() const {
  std::error_code ec;
  return fs::exists(fs::path(path_), ec);
}

bool DirEntry::IsDirectory() const {
  std::error_code ec;
  return fs::is_directory(fs::path(path_), ec);
}

bool DirEntry::Delete() const {
  std::error_code ec;
  // False when nothing was there to remove; Kill, by contrast, succeeds on a missing path.
  return fs::remove(fs::path(path_), ec) && !ec;
}

bool DirEntry::Kill() const {
  std::error_code ec;
  fs::remove_all(fs::path(path_), ec);
  return !ec && !Present(path_);
}

bool DirEntry::MoveTo(const DirEntry& dest) const {
  std::error_code ec;
  fs::rename(fs::path(path_), fs::path(dest.path_), ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) return false;
  // Another file system: copy next to the destination, then rename into
  // place, so the destination is never seen half-written.
  if (!fs::is_regular_file(fs::path(path_), ec)) return false;
  // The copy is staged in the destination's directory because a rename cannot cross file systems.
  const DirEntry staging = dest.GetPath().TempName();
  if (!fs::copy_file(fs::path(path_), fs::path(staging.path_), fs::copy_options::none, ec) || ec) {
    staging.Delete();
    return false;
  }
  fs::rename(fs::path(staging.path_), fs::path(dest.path_), ec);
  if (ec) {
    staging.Delete();
    return false;
  }
  // The source goes last, so a failed copy or rename leaves it intact. False here means that the
  // destination is in place but the source was not removed.
  return Delete();
}
