/*
 * Classifies a file, lays out a new store and checks an existing one, all through SQL on a Conn.
 * classifyFile only reads, so it can run before createSchema, which expects an empty file, or
 * checkStore. isEnvironmentError separates trouble around the file from a verdict about its
 * content.
 */
#include "hpf/store_schema.h"

#include <string>

namespace hpf {

int classifyFile(Conn& c, FileKind* kind) {
  int64_t appId = 0, tables = 0, version = 0;
  int rc = c.queryInt("PRAGMA application_id", &appId);
  if (rc == SQLITE_OK) rc = c.queryInt("SELECT count(*) FROM sqlite_schema", &tables);
  if (rc == SQLITE_OK) rc = c.queryInt("PRAGMA user_version", &version);
  // An error that is not environmental counts as a finding about the content, so the call itself
  // succeeds.
  if (rc != SQLITE_OK && !isEnvironmentError(rc)) {
    *kind = FileKind::Foreign;
    return SQLITE_OK;
  }
  if (rc != SQLITE_OK) return rc;
  // An id of 0 is SQLite's default, so it means empty only when there are no tables; with tables
  // the file is Foreign.
  if (appId == 0 && tables == 0) *kind = FileKind::Empty;
  else if (appId != kApplicationId) *kind = FileKind::Foreign;
  else if (version > kFormatVersion) *kind = FileKind::Newer;
  else *kind = FileKind::Store;
  return SQLITE_OK;
}

int createSchema(Conn& c, uint32_t pageSize) {
  std::string ps = "PRAGMA page_size=" + std::to_string(pageSize);
  // The page size comes first because SQLite cannot change it once the database is in WAL mode.
  int rc = c.exec(ps.c_str());
  if (rc == SQLITE_OK) rc = c.exec("PRAGMA journal_mode=WAL");
  if (rc != SQLITE_OK) return rc;
  rc = c.exec(
      "BEGIN IMMEDIATE;"
      "CREATE TABLE hpf_entry("
      "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
      "  parent INTEGER NOT NULL,"
      "  name TEXT NOT NULL,"
      "  kind INTEGER NOT NULL,"
      "  bytes BLOB);"
      "CREATE UNIQUE INDEX hpf_entry_name ON hpf_entry(parent, name);"
      "INSERT INTO hpf_entry(id, parent, name, kind) VALUES(1, 0, '', 1);"
      "PRAGMA application_id=1213220435;"  // kApplicationId
      "PRAGMA user_version=1;"             // kFormatVersion
      "COMMIT;");
  if (rc != SQLITE_OK) c.rollbackIfOpen();
  return rc;
}

int checkStore(Conn& c) {
  Stmt check = c.stmt("PRAGMA integrity_check");
  int rc = check.step();
  if (rc == SQLITE_ROW) {
    // Sound data gives exactly one row, "ok"; a second row is another problem report.
    bool ok = check.colText(0) == "ok";
    rc = check.step();
    if (!ok || rc == SQLITE_ROW) return SQLITE_CORRUPT;
  }
  if (rc != SQLITE_DONE) return isEnvironmentError(rc) ? rc : SQLITE_CORRUPT;
  // The tree needs its table with every column, its name index and its root.
  int64_t index = 0;
  rc = c.queryInt(
      "SELECT count(*) FROM sqlite_schema WHERE type='index' AND name='hpf_entry_name'"
      " AND tbl_name='hpf_entry'",
      &index);
  if (rc != SQLITE_OK) return isEnvironmentError(rc) ? rc : SQLITE_CORRUPT;
  if (index != 1) return SQLITE_CORRUPT;
  // Naming every column makes preparation fail if one is missing, though only kind and parent are
  // examined.
  Stmt root = c.stmt("SELECT kind, parent, name, bytes FROM hpf_entry WHERE id=1");
  if (root.status() != SQLITE_OK) return SQLITE_CORRUPT;
  rc = root.step();
  if (rc == SQLITE_ROW) {
    return root.colInt(0) == kKindDirectory && root.colInt(1) == 0 ? SQLITE_OK : SQLITE_CORRUPT;
  }
  return isEnvironmentError(rc) ? rc : SQLITE_CORRUPT;
}

int setSynchronous(Conn& c, bool full) {
  return c.exec(full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
}

}  // namespace hpf
