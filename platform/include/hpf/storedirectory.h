// HpfStoreDirectory: one directory of a structured store file. A directory
// holds named streams (byte containers, KtLockBytes) and named subdirectories.
//
// Names are arbitrary Unicode text (any code units except unpaired
// surrogates, which answer kErrInvalidArg); they are compared exactly and
// never become file-system paths. A stream and a subdirectory cannot share a
// name. A `path` argument names a subdirectory below this one: names joined by
// "/", empty for this directory itself; every name on it must exist.
//
// Modes (the store's own numbers):
//   1  read: the entry must exist.
//   2  write: open the entry, or create it when missing.
//   3  read and write: like 2.
// Any other value answers kErrInvalidArg.
//
// Streams. A stream opened with mode 1 is a read-only snapshot of the bytes
// the stream held at that moment. A stream opened with mode 2 or 3 presents
// new contents, empty at first: its reads see only what was written through
// it. Flush() and releasing the last reference store those contents whole,
// in one atomic step that replaces the stream's previous bytes (nothing of
// longer older contents remains): readers see the old bytes or the new, never
// a mix. A Flush() that answered 0 is durable (see HpfDurability). A write
// handle on an existing stream that was never written leaves it unchanged;
// one on a missing stream creates it, empty if nothing was written. A stream
// removed while a write handle is open is created again by its next Flush().
//
// Results: 0 on success; kErrNotFound for a missing entry (or a removed
// directory); kErrInvalidArg for a bad name or mode, or when the name belongs
// to an entry of the other kind; kErrReadOnly when the store was opened for
// reading only; kErrDiskFull, kErrIo, kErrCorrupt, kErrLocked as reported by
// the file system. A failed call changes nothing and leaves the out-reference
// empty.
//
// Thread safety: a directory object may be shared by any number of threads.
// Writes of one store file run one at a time; reads run in parallel with each
// other and with the writer. A stream handle (KtLockBytes) and an iterator
// are used by one thread at a time.
//
// Lifetime: a directory keeps its store file open; the file closes when the
// last HpfStoreFile, directory and stream reference is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kbu/oustring.h"
#include "pyx/object.h"
#include "tools/lockbytes.h"

namespace hpf {
constexpr uint16_t kModeRead = 1;
constexpr uint16_t kModeWrite = 2;
constexpr uint16_t kModeReadWrite = 3;

class StoreCore;  // private
}  // namespace hpf

// Position in a walk over the entries of one directory, in order of their
// names by Unicode code point. Every entry that exists for the whole walk is
// visited exactly once; entries created or removed during the walk may or may
// not be. The walk fetches entries in batches, so it holds no lock between
// calls.
class HpfStoreIterator {
 public:
  HpfStoreIterator() = default;
  HpfStoreIterator(const HpfStoreIterator&) = delete;
  HpfStoreIterator& operator=(const HpfStoreIterator&) = delete;

  // False once the walk is past the last entry (or failed).
  bool isValid() const { return pos_ < batch_.size(); }
  // The current entry; only while isValid().
  const kbu::OUString& getName() const { return batch_[pos_].name; }
  bool isStream() const { return !batch_[pos_].directory; }
  bool isDirectory() const { return batch_[pos_].directory; }

 private:
  friend class HpfStoreDirectory;
  struct Entry {
    kbu::OUString name;
    std::string key;  // the stored form of the name
    bool directory;
  };
  std::vector<Entry> batch_;
  size_t pos_ = 0;
  bool more_ = false;  // the store may hold entries after the batch
};

class HpfStoreDirectory;
using HpfStoreDirectoryRef = pyx::ORef<HpfStoreDirectory>;

class HpfStoreDirectory : public pyx::OReference {
 public:
  HpfStoreDirectory(const HpfStoreDirectory&) = delete;
  HpfStoreDirectory& operator=(const HpfStoreDirectory&) = delete;
  ~HpfStoreDirectory() override;

  // Opens the subdirectory `name` below `path` into `dir`; modes 2 and 3
  // create it when missing.
  KtErrCode createDirectory(HpfStoreDirectoryRef& dir, const kbu::OUString& path,
                            const kbu::OUString& name, uint16_t mode);
  // Opens the stream `name` below `path` into `bytes` (see Streams above).
  KtErrCode createLockBytes(KtLockBytesRef& bytes, const kbu::OUString& path,
                            const kbu::OUString& name, uint16_t mode);
  // Removes the stream or subdirectory `name` below `path`; a subdirectory
  // goes with everything in it, in one atomic step. Open stream handles keep
  // their snapshots.
  KtErrCode remove(const kbu::OUString& path, const kbu::OUString& name);

  // Starts a walk over the entries of this directory. On failure the
  // iterator is not valid and the code says why; an empty directory answers 0
  // with an iterator that is not valid.
  KtErrCode begin(HpfStoreIterator& it) const;
  // Moves to the next entry. When fetching the next batch fails the walk ends
  // (the iterator is no longer valid) and the code says why.
  KtErrCode next(HpfStoreIterator& it) const;

 private:
  friend class HpfStoreFile;
  friend class hpf::StoreCore;
  HpfStoreDirectory(pyx::ORef<hpf::StoreCore> core, int64_t id);
  KtErrCode resolve(const kbu::OUString& path, int64_t* id) const;
  // Checks `mode` and `name` (*key gets its stored form) and resolves `path`.
  KtErrCode locate(const kbu::OUString& path, const kbu::OUString& name, uint16_t mode,
                   std::string* key, int64_t* parent) const;
  KtErrCode fetch(HpfStoreIterator& it, const std::string* after) const;

  pyx::ORef<hpf::StoreCore> core_;
  int64_t id_;
};
