// A thin owner of one SQLite connection with a cache of prepared statements,
// and the mapping of SQLite result codes to store error codes.
//
// Thread safety: a Conn is used by one thread at a time (connections are
// opened in SQLite's multi-thread mode); the owner serialises access.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lockbytes.h"

namespace hpf {

// The store error code for an SQLite result code (extended codes accepted).
KtErrCode mapSqlite(int rc);
// True for the codes that mean the file is damaged or not a database.
inline bool isCorruption(int rc) {
  return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}
// True for failures of the environment (I/O, space, locks, memory, rights),
// which say nothing about the file's contents. Any other failure while
// reading a file's structure means the file is not a sound store.
inline bool isEnvironmentError(int rc) {
  switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_INTERRUPT: return true;
    default: return false;
  }
}

class Conn;

// A prepared statement borrowed from a Conn's cache; reset and cleared of
// its bindings when the Stmt goes out of scope.
class Stmt {
 public:
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() {
    if (s_) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  // SQLITE_OK when the statement was prepared.
  int status() const { return prepareRc_; }

  void bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void bindText(int i, std::string_view v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
  }
  void bindBlob(int i, const void* p, size_t n) {
    // A zero-length blob, not NULL, for empty contents.
    if (n == 0) sqlite3_bind_zeroblob(s_, i, 0);
    else sqlite3_bind_blob64(s_, i, p, n, SQLITE_STATIC);
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int step() { return s_ ? sqlite3_step(s_) : prepareRc_; }

  int64_t colInt(int i) const { return sqlite3_column_int64(s_, i); }
  int colType(int i) const { return sqlite3_column_type(s_, i); }
  std::string colText(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, i))) : std::string();
  }
  void colBlob(int i, std::vector<uint8_t>* out) const {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s_, i));
    out->assign(p, p + sqlite3_column_bytes(s_, i));
  }

 private:
  friend class Conn;
  Stmt(sqlite3_stmt* s, int rc) : s_(s), prepareRc_(rc) {}
  sqlite3_stmt* s_;
  int prepareRc_;
};

class Conn {
 public:
  Conn() = default;
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  ~Conn() { close(); }

  // Opens `path` with SQLite open flags (multi-thread mode is added) and the
  // settings every store connection uses. Answers an SQLite code.
  int open(const std::string& path, int flags);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  sqlite3* db() const { return db_; }

  // A cached statement for `sql` (a string literal: cached by address).
  Stmt stmt(const char* sql);
  // Runs SQL without results. Answers an SQLite code.
  int exec(const char* sql);
  // Runs a statement that yields one integer (a pragma); *out gets it.
  int queryInt(const char* sql, int64_t* out);
  // Whether closing the last connection of the file checkpoints the log into
  // the file (SQLite's default); off while a file is only being looked at.
  void setCheckpointOnClose(bool on) {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr);
  }
  // Makes the connection read-only and lets it read past damage it would
  // otherwise refuse (a file shorter than its header says): SQLite's
  // writable_schema, which needs defensive mode off; query_only keeps every
  // write out.
  int prepareForSalvage();
  // Rolls back an open transaction, if any.
  void rollbackIfOpen();
  int64_t changes() const { return sqlite3_changes64(db_); }
  int64_t lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

 private:
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> cache_;
};

}  // namespace hpf
