// StoreCore: the open store file shared by an HpfStoreFile and every
// directory and stream taken from it.
//
// Connections: one writer connection, guarded by writeMutex_, runs every
// change, each as one SQLite transaction; reader connections, leased from a
// pool one thread at a time, run the reads. In WAL mode readers see the last
// committed state and neither wait for the writer nor block it.
//
// Names passed here are already in their stored form (UTF-8).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hpf/file_lock.h"
#include "hpf/sqlite_conn.h"
#include "hpf/storefile.h"
#include "pyx/object.h"

namespace hpf {

struct ListItem {
  std::string name;
  bool directory;
};

class StoreCore : public pyx::OReference {
 public:
  StoreCore(const StoreCore&) = delete;
  StoreCore& operator=(const StoreCore&) = delete;
  ~StoreCore() override;

  // Opens the store file (see HpfStoreFile::initialize for the results).
  static KtErrCode open(const std::string& path, uint16_t mode, uint32_t pageSize,
                        HpfDurability durability, pyx::ORef<StoreCore>* out);

  bool readOnly() const { return readOnly_; }

  // Reads. kErrNotFound when there is no such entry.
  KtErrCode lookup(int64_t parent, const std::string& name, int64_t* id, int64_t* kind);
  KtErrCode isDirectory(int64_t id);  // 0 when `id` is a live directory
  // Before opening a stream for writing: whether stream `name` exists
  // (*exists), kErrInvalidArg when the name is a directory, kErrNotFound when
  // `parent` is gone. Runs on the writer connection, whose cache every write
  // keeps warm.
  KtErrCode probeForWrite(int64_t parent, const std::string& name, bool* exists);
  // The bytes of stream `name`; kErrInvalidArg when it is a directory.
  KtErrCode readStream(int64_t parent, const std::string& name, std::vector<uint8_t>* bytes);
  // Up to `limit` entries of `parent` after the name `after` (all when null).
  KtErrCode list(int64_t parent, const std::string* after, size_t limit,
                 std::vector<ListItem>* out);

  // Changes, each atomic and durable when it answers 0.
  KtErrCode writeStream(int64_t parent, const std::string& name, const uint8_t* data,
                        size_t size);
  KtErrCode makeDirectory(int64_t parent, const std::string& name, int64_t* id);
  KtErrCode removeEntry(int64_t parent, const std::string& name);

 private:
  class Lease;
  StoreCore() = default;
  KtErrCode openFile(const std::string& path, uint16_t mode, uint32_t pageSize, bool full);
  KtErrCode leaseReader(std::unique_ptr<Conn>* conn);
  void giveBack(std::unique_ptr<Conn> conn);
  // Runs one change statement (?1 parent, ?2 name, ?3 the bytes when `data`
  // is set) on the writer as its own transaction; the caller holds
  // writeMutex_. Answers an SQLite code.
  int runChange(const char* sql, int64_t parent, const std::string& name, const uint8_t* data,
                size_t size);
  // Looks `name` up on the writer (the caller holds writeMutex_): 0 with *id
  // set when it is of `wantKind`, kErrInvalidArg when of the other kind.
  KtErrCode findForChange(int64_t parent, const std::string& name, int64_t wantKind, int64_t* id);
  // Why a change of entry `name` in `parent` matched no row.
  KtErrCode explainMiss(Conn& c, int64_t parent, const std::string& name, int64_t wantKind);

  std::string path_;
  bool readOnly_ = false;
  FileLock lock_;  // released after every connection is closed

  std::mutex writeMutex_;
  std::unique_ptr<Conn> writer_;  // guarded by writeMutex_; null in a read-only store

  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Conn>> idle_;  // guarded by poolMutex_
};

}  // namespace hpf
