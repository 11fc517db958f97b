/*
 * Opens a store file, checks it and runs the reads and changes on its entry tree. Opening takes
 * the file lock, looks at the header, then classifies and checks the file through a first
 * connection, which becomes the writer or, in a read-only store, the first pooled reader. Reads
 * lease a reader and translate SQLite codes to store codes. Changes run on the writer under its
 * mutex as single statements, and the count of changed rows tells whether they matched; that count
 * must be read before the mutex is released.
 */
#include "hpf/store_core.h"

#include <unistd.h>

#include <cstring>

#include "hpf/store_schema.h"

namespace hpf {

namespace {

// Limits the idle connections kept, not the readers at work: of 20 returned at once, 16 stay and 4
// are closed.
constexpr size_t kMaxIdleReaders = 16;

constexpr char kSqlLookup[] = "SELECT id, kind FROM hpf_entry WHERE parent=?1 AND name=?2";
constexpr char kSqlKindById[] = "SELECT kind FROM hpf_entry WHERE id=?1";
constexpr char kSqlReadStream[] = "SELECT kind, bytes FROM hpf_entry WHERE parent=?1 AND name=?2";
constexpr char kSqlListFirst[] =
    "SELECT name, kind FROM hpf_entry WHERE parent=?1 ORDER BY name LIMIT ?2";
constexpr char kSqlListAfter[] =
    "SELECT name, kind FROM hpf_entry WHERE parent=?1 AND name>?3 ORDER BY name LIMIT ?2";
// Replaces the bytes of a stream whole, or creates it, in one statement (one
// transaction); matches no row when the parent is not a live directory or the
// name belongs to a directory.
constexpr char kSqlWriteStream[] =
    "INSERT INTO hpf_entry(parent, name, kind, bytes)"
    " SELECT ?1, ?2, 2, ?3 WHERE EXISTS (SELECT 1 FROM hpf_entry WHERE id=?1 AND kind=1)"
    " ON CONFLICT(parent, name) DO UPDATE SET bytes=excluded.bytes WHERE kind=2";
// Has no conflict clause: a taken name would fail as a constraint error, so makeDirectory looks
// the name up first.
constexpr char kSqlMakeDirectory[] =
    "INSERT INTO hpf_entry(parent, name, kind)"
    " SELECT ?1, ?2, 1 WHERE EXISTS (SELECT 1 FROM hpf_entry WHERE id=?1 AND kind=1)";
// An entry and everything below it (UNION, not UNION ALL, so that even a
// damaged parent chain cannot loop).
constexpr char kSqlRemove[] =
    "WITH RECURSIVE doomed(id) AS ("
    "  SELECT id FROM hpf_entry WHERE parent=?1 AND name=?2"
    "  UNION SELECT e.id FROM hpf_entry e JOIN doomed d ON e.parent=d.id)"
    " DELETE FROM hpf_entry WHERE id IN doomed";

// Either output may be null, and both stay untouched unless a row is found.
KtErrCode lookupOn(Conn& c, int64_t parent, const std::string& name, int64_t* id,
                   int64_t* kind) {
  Stmt s = c.stmt(kSqlLookup);
  if (s.status() != SQLITE_OK) return mapSqlite(s.status());
  s.bind(1, parent);
  s.bindText(2, name);
  int rc = s.step();
  if (rc == SQLITE_DONE) return ktlb::kErrNotFound;
  if (rc != SQLITE_ROW) return mapSqlite(rc);
  if (id) *id = s.colInt(0);
  if (kind) *kind = s.colInt(1);
  return ktlb::kOk;
}

KtErrCode isDirectoryOn(Conn& c, int64_t id) {
  Stmt s = c.stmt(kSqlKindById);
  if (s.status() != SQLITE_OK) return mapSqlite(s.status());
  s.bind(1, id);
  int rc = s.step();
  if (rc == SQLITE_DONE) return ktlb::kErrNotFound;
  if (rc != SQLITE_ROW) return mapSqlite(rc);
  return s.colInt(0) == kKindDirectory ? ktlb::kOk : ktlb::kErrNotFound;
}

std::string parentDirectory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// A reader connection borrowed from the pool for the life of the lease.
class StoreCore::Lease {
 public:
  // conn() may be used only when status() is kOk; a failed lease holds no connection and gives
  // none back.
  explicit Lease(StoreCore* core) : core_(core) { rc_ = core->leaseReader(&conn_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  ~Lease() {
    if (conn_) core_->giveBack(std::move(conn_));
  }
  KtErrCode status() const { return rc_; }
  Conn& conn() { return *conn_; }

 private:
  StoreCore* core_;
  std::unique_ptr<Conn> conn_;
  KtErrCode rc_;
};

// The readers close before the writer, so the last connection can still checkpoint the log into
// the file, which a read-only one could not. The lock goes last, once no connection is left.
StoreCore::~StoreCore() {
  idle_.clear();
  writer_.reset();
  lock_.release();
}

KtErrCode StoreCore::open(const std::string& path, uint16_t mode, uint32_t pageSize,
                          HpfDurability durability, pyx::ORef<StoreCore>* out) {
  if (mode < kModeRead || mode > kModeReadWrite) return ktlb::kErrInvalidArg;
  // A power of two shares no bit with its predecessor: 4096 & 4095 is 0, while 1000 & 999 is 992
  // and is refused.
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
    return ktlb::kErrInvalidArg;
  if (path.empty()) return ktlb::kErrInvalidArg;
  pyx::ORef<StoreCore> core(new StoreCore());
  KtErrCode rc = core->openFile(path, mode, pageSize, durability == HpfDurability::Full);
  if (rc == ktlb::kOk) *out = core;
  return rc;  // on failure `core` closes everything it opened
}

KtErrCode StoreCore::openFile(const std::string& path, uint16_t mode, uint32_t pageSize,
                              bool full) {
  const bool write = (mode & kModeWrite) != 0;
  path_ = path;
  readOnly_ = !write;
  if (!write && !fileExists(path)) return ktlb::kErrNotFound;
  // SQLite creates the log and its index beside the file.
  if (write && ::access(parentDirectory(path).c_str(), W_OK) != 0) return ktlb::kErrReadOnly;
  // A writer creates the file if need be and locks it exclusively; readers share the lock, so a
  // store has one writer or several readers, not both.
  KtErrCode e = lock_.acquire(path, write, write, write);
  if (e != ktlb::kOk) return e;
  // A file that has bytes but not the database header holds someone's data:
  // SQLite would take a short one for an empty database and write over it.
  int64_t size = lock_.size();
  if (size < 0) return ktlb::kErrIo;
  if (size > 0) {
    char magic[16] = {};
    // The literal's closing zero is the 16th byte compared. A 10-byte file fails on the short
    // read; an empty file skips the test and is classified below.
    if (lock_.readAt(magic, sizeof magic, 0) != static_cast<long>(sizeof magic) ||
        std::memcmp(magic, "SQLite format 3", sizeof magic) != 0)
      return ktlb::kErrRebuild;
  }

  auto first = std::make_unique<Conn>();
  int rc = first->open(path, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
  if (rc != SQLITE_OK) return mapSqlite(rc);
  // Until the file is known to be a sound store, closing must not write to it.
  first->setCheckpointOnClose(false);
  FileKind kind;
  rc = classifyFile(*first, &kind);
  if (rc != SQLITE_OK) return mapSqlite(rc);
  switch (kind) {
    case FileKind::Foreign: return ktlb::kErrRebuild;
    case FileKind::Newer: return ktlb::kErrUnsupported;
    case FileKind::Empty:
      if (!write) return ktlb::kErrNotFound;
      rc = createSchema(*first, pageSize);
      break;
    case FileKind::Store:
      rc = checkStore(*first);
      if (rc == SQLITE_CORRUPT) return ktlb::kErrRebuild;
      if (rc == SQLITE_OK && write) rc = first->exec("PRAGMA journal_mode=WAL");
      break;
  }
  // Trouble with the environment keeps its own code, so SQLITE_BUSY answers kErrLocked; any other
  // failure, an extended corruption code included, means the file needs a rebuild.
  if (rc != SQLITE_OK) return isEnvironmentError(rc) ? mapSqlite(rc) : ktlb::kErrRebuild;
  if (!write) {
    giveBack(std::move(first));
    return ktlb::kOk;
  }
  rc = setSynchronous(*first, full);
  if (rc != SQLITE_OK) return mapSqlite(rc);
  first->setCheckpointOnClose(true);
  writer_ = std::move(first);
  return ktlb::kOk;
}

// Reuses the connection returned last, or opens a new one when none is idle; the number in use has
// no limit. Opening happens outside poolMutex_, so other threads are not held up by it.
KtErrCode StoreCore::leaseReader(std::unique_ptr<Conn>* conn) {
  {
    std::lock_guard<std::mutex> g(poolMutex_);
    if (!idle_.empty()) {
      *conn = std::move(idle_.back());
      idle_.pop_back();
      return ktlb::kOk;
    }
  }
  auto c = std::make_unique<Conn>();
  int rc = c->open(path_, SQLITE_OPEN_READONLY);
  if (rc != SQLITE_OK) return mapSqlite(rc);
  *conn = std::move(c);
  return ktlb::kOk;
}

void StoreCore::giveBack(std::unique_ptr<Conn> conn) {
  std::lock_guard<std::mutex> g(poolMutex_);
  if (idle_.size() < kMaxIdleReaders) idle_.push_back(std::move(conn));
}

KtErrCode StoreCore::lookup(int64_t parent, const std::string& name, int64_t* id,
                            int64_t* kind) {
  Lease l(this);
  if (l.status() != ktlb::kOk) return l.status();
  return lookupOn(l.conn(), parent, name, id, kind);
}

KtErrCode StoreCore::isDirectory(int64_t id) {
  Lease l(this);
  if (l.status() != ktlb::kOk) return l.status();
  return isDirectoryOn(l.conn(), id);
}

KtErrCode StoreCore::findForChange(int64_t parent, const std::string& name, int64_t wantKind,
                                   int64_t* id) {
  int64_t kind = 0;
  // *id is written even when the kind turns out wrong, so callers must go by the code.
  KtErrCode rc = lookupOn(*writer_, parent, name, id, &kind);
  if (rc == ktlb::kOk && kind != wantKind) return ktlb::kErrInvalidArg;
  return rc;
}

KtErrCode StoreCore::probeForWrite(int64_t parent, const std::string& name, bool* exists) {
  if (readOnly_) return ktlb::kErrReadOnly;
  std::lock_guard<std::mutex> g(writeMutex_);
  KtErrCode rc = findForChange(parent, name, kKindStream, nullptr);
  *exists = rc == ktlb::kOk;
  // A missing name is fine as long as the parent is a live directory: the answer is then 0 with
  // *exists false.
  return rc == ktlb::kErrNotFound ? isDirectoryOn(*writer_, parent) : rc;
}

KtErrCode StoreCore::readStream(int64_t parent, const std::string& name,
                                std::vector<uint8_t>* bytes) {
  Lease l(this);
  if (l.status() != ktlb::kOk) return l.status();
  // Declared after the lease and so destroyed before it: the statement is reset, ending its read,
  // before another thread can lease the connection.
  Stmt s = l.conn().stmt(kSqlReadStream);
  if (s.status() != SQLITE_OK) return mapSqlite(s.status());
  s.bind(1, parent);
  s.bindText(2, name);
  int rc = s.step();
  if (rc == SQLITE_DONE) return ktlb::kErrNotFound;
  if (rc != SQLITE_ROW) return mapSqlite(rc);
  if (s.colInt(0) != kKindStream) return ktlb::kErrInvalidArg;
  s.colBlob(1, bytes);
  return ktlb::kOk;
}

// Appends to *out, so rows read before an error stay there. With entries a, b, c and limit 2, a
// first call gives a and b, and a call after b gives c.
KtErrCode StoreCore::list(int64_t parent, const std::string* after, size_t limit,
                          std::vector<ListItem>* out) {
  Lease l(this);
  if (l.status() != ktlb::kOk) return l.status();
  Stmt s = l.conn().stmt(after ? kSqlListAfter : kSqlListFirst);
  if (s.status() != SQLITE_OK) return mapSqlite(s.status());
  s.bind(1, parent);
  s.bind(2, static_cast<int64_t>(limit));
  if (after) s.bindText(3, *after);
  int rc;
  while ((rc = s.step()) == SQLITE_ROW)
    out->push_back({s.colText(0), s.colInt(1) == kKindDirectory});
  return rc == SQLITE_DONE ? ktlb::kOk : mapSqlite(rc);
}

// Checks the parent first, then the name. An entry of the wanted kind should have matched, so
// finding one answers kErrGeneral.
KtErrCode StoreCore::explainMiss(Conn& c, int64_t parent, const std::string& name,
                                 int64_t wantKind) {
  KtErrCode rc = isDirectoryOn(c, parent);
  if (rc != ktlb::kOk) return rc;
  int64_t kind = 0;
  rc = lookupOn(c, parent, name, nullptr, &kind);
  if (rc != ktlb::kOk) return rc;
  return kind != wantKind ? ktlb::kErrInvalidArg : ktlb::kErrGeneral;
}

int StoreCore::runChange(const char* sql, int64_t parent, const std::string& name,
                         const uint8_t* data, size_t size) {
  int rc;
  {
    // The inner block resets the statement before any rollback and clears its bindings, which
    // point into name and data without copying them.
    Stmt s = writer_->stmt(sql);
    if (s.status() != SQLITE_OK) return s.status();
    s.bind(1, parent);
    s.bindText(2, name);
    if (data) s.bindBlob(3, data, size);
    rc = s.step();
  }
  if (rc != SQLITE_DONE) {
    writer_->rollbackIfOpen();
    return rc;
  }
  return SQLITE_OK;
}

KtErrCode StoreCore::writeStream(int64_t parent, const std::string& name, const uint8_t* data,
                                 size_t size) {
  if (readOnly_) return ktlb::kErrReadOnly;
  if (size > kMaxStreamSize) return ktlb::kErrInvalidArg;
  static const uint8_t kNothing = 0;
  std::lock_guard<std::mutex> g(writeMutex_);
  // Null data would leave ?3 unbound and store NULL; the dummy address with size 0 makes runChange
  // bind an empty blob.
  int rc = runChange(kSqlWriteStream, parent, name, size ? data : &kNothing, size);
  if (rc != SQLITE_OK) return mapSqlite(rc);
  if (writer_->changes() == 0) return explainMiss(*writer_, parent, name, kKindStream);
  return ktlb::kOk;
}

KtErrCode StoreCore::makeDirectory(int64_t parent, const std::string& name, int64_t* id) {
  if (readOnly_) return ktlb::kErrReadOnly;
  std::lock_guard<std::mutex> g(writeMutex_);
  // An existing directory is a success and answers its id; only kErrNotFound goes on to insert.
  // writeMutex_ keeps the name free between the two steps.
  KtErrCode e = findForChange(parent, name, kKindDirectory, id);
  if (e != ktlb::kErrNotFound) return e;
  int rc = runChange(kSqlMakeDirectory, parent, name, nullptr, 0);
  if (rc != SQLITE_OK) return mapSqlite(rc);
  if (writer_->changes() == 0) return ktlb::kErrNotFound;  // the parent is gone
  *id = writer_->lastInsertId();
  return ktlb::kOk;
}

KtErrCode StoreCore::removeEntry(int64_t parent, const std::string& name) {
  if (readOnly_) return ktlb::kErrReadOnly;
  std::lock_guard<std::mutex> g(writeMutex_);
  int rc = runChange(kSqlRemove, parent, name, nullptr, 0);
  if (rc != SQLITE_OK) return mapSqlite(rc);
  // The count covers the whole subtree, 3 for a directory with two streams; 0 means the name was
  // not there.
  return writer_->changes() == 0 ? ktlb::kErrNotFound : ktlb::kOk;
}

}  // namespace hpf
