/*
 * Opens, configures and closes one SQLite connection and runs SQL on it, through cached statements
 * or one-off ones. Cached statements live until close(), so no borrowed Stmt may outlive it. The
 * connection's methods answer SQLite codes unchanged; callers translate them with mapSqlite.
 */
#include "hpf/sqlite_conn.h"

namespace hpf {

KtErrCode mapSqlite(int rc) {
  // The low byte is the primary code, so extended codes fall into the same cases; the full rc
  // still tells an out-of-memory I/O error apart.
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return ktlb::kOk;
    case SQLITE_FULL: return ktlb::kErrDiskFull;
    case SQLITE_READONLY: return ktlb::kErrReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ktlb::kErrLocked;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: return rc == SQLITE_IOERR_NOMEM ? ktlb::kErrGeneral : ktlb::kErrIo;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ktlb::kErrCorrupt;
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_CONSTRAINT: return ktlb::kErrInvalidArg;
    default: return ktlb::kErrGeneral;
  }
}

int Conn::open(const std::string& path, int flags) {
  close();
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails, and it has to be closed.
    close();
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  // The file is outside input: its schema must not run functions or let SQL
  // change the file's structure behind the store's back.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_busy_timeout(db_, 10000);
  return SQLITE_OK;
}

void Conn::close() {
  // Statements go first: with one left unfinalized, sqlite3_close_v2 would keep the connection,
  // and its file, open.
  for (auto& [sql, s] : cache_) sqlite3_finalize(s);
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Stmt Conn::stmt(const char* sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return Stmt(it->second, SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    return Stmt(nullptr, rc);
  }
  cache_.emplace(sql, s);
  return Stmt(s, SQLITE_OK);
}

int Conn::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

// Not cached. A statement that yields no row gives 0; on an error *out stays as it was.
int Conn::queryInt(const char* sql, int64_t* out) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      *out = sqlite3_column_int64(s, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      *out = 0;
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  return rc;
}

int Conn::prepareForSalvage() {
  setCheckpointOnClose(false);
  int rc = exec("PRAGMA query_only=1");
  if (rc != SQLITE_OK) return rc;
  // Defensive mode would ignore writable_schema=ON, so it goes off first, once query_only already
  // bars writes.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
  return exec("PRAGMA writable_schema=ON");
}

void Conn::rollbackIfOpen() {
  if (db_ && !sqlite3_get_autocommit(db_)) exec("ROLLBACK");
}

}  // namespace hpf
