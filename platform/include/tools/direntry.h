// DirEntry: a file system path (a byte string in the host's encoding) with
// the file operations the system needs.
//
// Contract:
// - Every path style (the `style` arguments; the system uses 0 and 11) means
//   the host's own POSIX form: "/"-separated, absolute from "/".
// - The directory kind DirEntryKind::kTemp (3) names the platform's temporary
//   directory: $TMPDIR when set and not empty, otherwise /tmp.
// - GetFull makes a path absolute against the current working directory and
//   normalises it lexically ("." and ".." segments, repeated "/"); it does not
//   follow symbolic links. A full path longer than the limit is answered as
//   the empty string, never cut (a cut path would name another file).
// - TempName answers a name that did not exist when it was chosen, made of
//   "cx" and 16 random hexadecimal digits, inside the directory this entry
//   names. It creates nothing: a caller that creates the file should do so
//   exclusively (O_CREAT | O_EXCL) to be safe against a name taken meanwhile.
// - Paths are byte strings of the host's encoding (code 9, UTF-8).
// - Operations report failure as false and never throw.
//
// A DirEntry is a plain value; the file operations are as thread-safe as the
// file system calls under them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/string.h"

enum class DirEntryKind : uint16_t { kTemp = 3 };

class DirEntry {
 public:
  // The current working directory (".").
  DirEntry() : path_(".") {}
  explicit DirEntry(const String& path, uint16_t style = 0);
  explicit DirEntry(DirEntryKind kind);

  // The path as given (after construction or joining).
  String GetPathText() const { return String(std::string_view(path_)); }
  // The absolute, normalised path; empty when longer than `maxLen` bytes
  // (at most STRING_MAXLEN).
  String GetFull(uint16_t style = 0, size_t maxLen = STRING_MAXLEN) const;
  // The last segment ("" for "/").
  String GetName() const;
  // The directory that holds this entry.
  DirEntry GetPath() const;
  // A fresh name inside the directory this entry names (see above).
  DirEntry TempName() const;

  // Appends `sub` as a further segment (an absolute `sub` replaces the path).
  DirEntry& operator+=(const DirEntry& sub);
  friend DirEntry operator+(DirEntry a, const DirEntry& b) { return a += b; }
  // Same full path.
  friend bool operator==(const DirEntry& a, const DirEntry& b);

  bool Exists() const;
  bool IsDirectory() const;
  // Removes the file (or empty directory, or symbolic link itself).
  bool Delete() const;
  // Removes the file or the whole directory tree; symbolic links are removed,
  // never followed. True when nothing is left at the path.
  bool Kill() const;
  // Renames this entry to `dest`, replacing a file there. Across file systems
  // a file is copied next to `dest`, renamed into place and then deleted here.
  bool MoveTo(const DirEntry& dest) const;

 private:
  std::string path_;
};
