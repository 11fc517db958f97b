// The layout of a store file inside SQLite, and the checks that decide
// whether a file is a sound store.
//
// One table holds the tree: every directory and stream is a row; the root
// directory is the row with id 1 (parent 0, empty name). Ids are never reused
// (AUTOINCREMENT), so a handle to a removed directory can never reach a newer
// one. Names are stored as UTF-8 text and compared bytewise, which orders
// them by Unicode code point.
#pragma once

#include <cstdint>

#include "hpf/sqlite_conn.h"

namespace hpf {

constexpr int64_t kRootId = 1;
constexpr int64_t kKindDirectory = 1;
constexpr int64_t kKindStream = 2;
// PRAGMA application_id of a store file ("HPFS") and the format version in
// PRAGMA user_version.
constexpr int64_t kApplicationId = 0x48504653;
constexpr int64_t kFormatVersion = 1;
// The largest stream (SQLite's default length limit, less row overhead).
constexpr uint64_t kMaxStreamSize = 999'000'000;

enum class FileKind {
  Empty,     // no database yet (a new or empty file): create the store
  Store,     // a store file of a format this code reads
  Newer,     // a store file of a newer format
  Foreign,   // not a store: another database, or not a database at all
};

// Looks at the file without writing to it. Answers an SQLite code: SQLITE_OK
// with *kind set, or the environment error that stopped the look (damage
// answers SQLITE_OK with FileKind::Foreign).
int classifyFile(Conn& c, FileKind* kind);
// Sets the page size and WAL mode and creates the empty tree (an empty file).
int createSchema(Conn& c, uint32_t pageSize);
// The integrity check of an open store (SQLite's full check: besides the
// page structure, that the name index matches the table, on which every
// lookup and walk relies): SQLITE_OK when sound, SQLITE_CORRUPT
// when damaged, or the environment error (I/O, locking) that stopped it.
int checkStore(Conn& c);
// Applies the durability setting: synchronous FULL or NORMAL.
int setSynchronous(Conn& c, bool full);

}  // namespace hpf
