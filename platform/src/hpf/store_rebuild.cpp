// Rebuilding a damaged store file: salvage what can be read, write it into a
// fresh file, check that, and only then let it take the old file's place.
//
// Salvage reads the tree's rows in rowid order from the table and, as a
// second source of names and parents, in key order from the name index. Where
// a read meets a damaged page it probes further keys (doubling the step) until
// a read works again and then reads backwards to the damage, so one bad page
// costs only the rows on it. Only damage is skipped: an environment error
// (I/O, locking) stops the rebuild, because the data may be readable later.
// "Out of memory" counts as damage here: SQLite answers it for cells whose
// sizes are garbage.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "hpf/file_lock.h"
#include "hpf/sqlite_conn.h"
#include "hpf/store_schema.h"
#include "hpf/storefile.h"

namespace hpf {
namespace {

bool stopsSalvage(int rc) { return (rc & 0xff) != SQLITE_NOMEM && isEnvironmentError(rc); }

// Columns of every scan: key, id, parent, name, kind (0 from the index).
constexpr char kTableFwd[] =
    "SELECT id, id, parent, name, kind FROM hpf_entry NOT INDEXED WHERE id>?1 ORDER BY id";
constexpr char kTableProbe[] =
    "SELECT id FROM hpf_entry NOT INDEXED WHERE id>?1 ORDER BY id LIMIT 1";
constexpr char kTableBack[] =
    "SELECT id, id, parent, name, kind FROM hpf_entry NOT INDEXED"
    " WHERE id<?1 AND id>?2 ORDER BY id DESC";
constexpr char kIndexFwd[] =
    "SELECT parent, id, parent, name, 0 FROM hpf_entry INDEXED BY hpf_entry_name"
    " WHERE parent>?1 ORDER BY parent, name";
constexpr char kIndexProbe[] =
    "SELECT parent FROM hpf_entry INDEXED BY hpf_entry_name WHERE parent>?1"
    " ORDER BY parent, name LIMIT 1";
constexpr char kIndexBack[] =
    "SELECT parent, id, parent, name, 0 FROM hpf_entry INDEXED BY hpf_entry_name"
    " WHERE parent<?1 AND parent>?2 ORDER BY parent DESC, name DESC";
constexpr char kStreamById[] = "SELECT kind, bytes FROM hpf_entry NOT INDEXED WHERE id=?1";
constexpr char kInsert[] = "INSERT INTO hpf_entry(parent, name, kind, bytes) VALUES(?1, ?2, ?3, ?4)";

struct Seen {
  int64_t parent = 0;
  std::string name;
  int64_t kind = 0;  // 0: not known
};
using SeenMap = std::map<int64_t, Seen>;

// Runs a scan (see the file comment). Answers SQLITE_OK when it reached the
// end, or a fatal error. A damaged tree may return keys out of order, so the
// lower bound only ever grows, and it grows at every restart: the scan ends.
int scanPastDamage(Conn& c, const char* fwd, const char* probe, const char* back,
                   const std::function<void(Stmt&)>& onRow) {
  constexpr int64_t kMaxKey = std::numeric_limits<int64_t>::max() / 2;
  constexpr int kMaxRestarts = 100000;
  int64_t low = -1;
  for (int restarts = 0; restarts < kMaxRestarts; ++restarts) {
    int rc;
    {
      Stmt s = c.stmt(fwd);
      if (s.status() != SQLITE_OK) return stopsSalvage(s.status()) ? s.status() : SQLITE_OK;
      s.bind(1, low);
      while ((rc = s.step()) == SQLITE_ROW) {
        onRow(s);
        low = std::max(low, s.colInt(0));
      }
    }
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (stopsSalvage(rc)) return rc;
    int64_t resume = -1;
    for (int64_t step = 1; step <= kMaxKey / 2 && low <= kMaxKey - step; step *= 2) {
      Stmt p = c.stmt(probe);
      p.bind(1, low + step);
      int prc = p.step();
      // A damaged tree may even answer a key below the probe: go on probing.
      if (prc == SQLITE_ROW && p.colInt(0) > low + step) {
        resume = p.colInt(0);
        break;
      }
      if (prc == SQLITE_DONE) break;  // nothing beyond
      if (stopsSalvage(prc)) return prc;
    }
    if (resume < 0) return SQLITE_OK;
    {
      Stmt b = c.stmt(back);
      b.bind(1, resume);
      b.bind(2, low);
      int brc;
      while ((brc = b.step()) == SQLITE_ROW) onRow(b);
      if (stopsSalvage(brc)) return brc;
    }
    low = resume - 1;
  }
  return SQLITE_OK;
}

int salvage(Conn& src, SeenMap* seen) {
  int rc = scanPastDamage(src, kTableFwd, kTableProbe, kTableBack, [&](Stmt& s) {
    Seen& e = (*seen)[s.colInt(1)];
    e = {s.colInt(2), s.colText(3), s.colInt(4)};
  });
  if (rc != SQLITE_OK) return rc;
  return scanPastDamage(src, kIndexFwd, kIndexProbe, kIndexBack, [&](Stmt& s) {
    seen->try_emplace(s.colInt(1), Seen{s.colInt(2), s.colText(3), 0});
  });
}

// Copies the entries reachable from the root into `dst` (open, schema
// created). Answers an SQLite code; unreadable entries are counted as lost.
int copyTree(Conn& src, Conn& dst, const SeenMap& seen, HpfRebuildReport* rep) {
  std::map<int64_t, std::vector<int64_t>> children;
  for (const auto& [id, e] : seen)
    if (id != kRootId && e.parent != id) children[e.parent].push_back(id);

  int rc = dst.exec("BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  std::set<int64_t> visited{kRootId};
  std::deque<std::pair<int64_t, int64_t>> queue{{kRootId, kRootId}};  // old id, new id
  std::vector<uint8_t> bytes;
  while (!queue.empty()) {
    auto [oldParent, newParent] = queue.front();
    queue.pop_front();
    auto kids = children.find(oldParent);
    if (kids == children.end()) continue;
    for (int64_t id : kids->second) {
      if (!visited.insert(id).second) continue;
      const Seen& e = seen.at(id);
      int64_t kind = e.kind;
      if (kind == 0 && children.count(id)) kind = kKindDirectory;
      if (kind != kKindDirectory) {
        Stmt r = src.stmt(kStreamById);
        r.bind(1, id);
        int rrc = r.step();
        if (rrc != SQLITE_ROW) {
          if (stopsSalvage(rrc)) return rrc;
          continue;
        }
        kind = r.colInt(0);
        if (kind != kKindStream) continue;
        r.colBlob(1, &bytes);
      }
      // Names from a damaged page may not be UTF-8; store their readable form.
      std::string name = kbu::OUString::fromUtf8(e.name).toUtf8();
      Stmt w = dst.stmt(kInsert);
      w.bind(1, newParent);
      w.bindText(2, name);
      w.bind(3, kind);
      if (kind == kKindStream) w.bindBlob(4, bytes.data(), bytes.size());
      int wrc = w.step();
      if ((wrc & 0xff) == SQLITE_CONSTRAINT) continue;  // a second entry of that name
      if (wrc != SQLITE_DONE) return wrc;
      if (kind == kKindDirectory) {
        ++rep->directories;
        queue.emplace_back(id, dst.lastInsertId());
      } else {
        ++rep->streams;
      }
    }
  }
  size_t total = seen.size() - seen.count(kRootId);
  rep->lost = static_cast<uint32_t>(total - rep->directories - rep->streams);
  return dst.exec("COMMIT");
}

uint32_t pageSizeOf(Conn& src) {
  int64_t ps = 0;
  if (src.queryInt("PRAGMA page_size", &ps) != SQLITE_OK || ps < 512 || ps > 65536 ||
      (ps & (ps - 1)) != 0)
    return 1024;
  return static_cast<uint32_t>(ps);
}

void removeFileSet(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink((path + "-wal").c_str());
  ::unlink((path + "-shm").c_str());
}

// Writes the fresh file `dst` from the open source, checks it and closes it
// durably. Answers a store code.
KtErrCode writeFresh(Conn& src, const SeenMap& seen, const std::string& dst,
                     HpfRebuildReport* rep) {
  Conn out;
  int rc = out.open(dst, SQLITE_OPEN_READWRITE);
  if (rc == SQLITE_OK) rc = createSchema(out, pageSizeOf(src));
  if (rc == SQLITE_OK) rc = setSynchronous(out, true);
  if (rc == SQLITE_OK) rc = copyTree(src, out, seen, rep);
  if (rc != SQLITE_OK) {
    out.rollbackIfOpen();
    return mapSqlite(rc);
  }
  // The fresh file must be sound and whole before it may replace anything.
  rc = checkStore(out);
  int64_t rows = 0;
  if (rc == SQLITE_OK) rc = out.queryInt("SELECT count(*) FROM hpf_entry", &rows);
  if (rc == SQLITE_OK && rows != 1 + rep->directories + rep->streams) rc = SQLITE_CORRUPT;
  if (rc == SQLITE_OK) rc = out.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  if (rc != SQLITE_OK) return rc == SQLITE_CORRUPT ? ktlb::kErrCorrupt : mapSqlite(rc);
  out.close();
  ::unlink((dst + "-wal").c_str());  // emptied by the checkpoint
  ::unlink((dst + "-shm").c_str());
  KtErrCode e = syncFile(dst);
  return e != ktlb::kOk ? e : syncParentDirectory(dst);
}

// Rebuilds `src`, which the caller has locked, into the new file `dst`.
KtErrCode rebuildLocked(const std::string& src, const std::string& dst, HpfRebuildReport* rep) {
  HpfRebuildReport local;
  if (!rep) rep = &local;
  *rep = HpfRebuildReport();
  // The fresh file takes the old one's place, so it gets the old one's access
  // rights: a store kept private must not become readable by a rebuild.
  struct stat st {};
  if (::stat(src.c_str(), &st) != 0) return mapErrno(errno);
  const mode_t perms = st.st_mode & 0777;
  int fd = ::open(dst.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, perms);
  if (fd < 0) return errno == EEXIST ? ktlb::kErrInvalidArg : mapErrno(errno);
  if (::fchmod(fd, perms) != 0) {
    KtErrCode e = mapErrno(errno);
    ::close(fd);
    ::unlink(dst.c_str());
    return e;
  }
  ::close(fd);
  KtErrCode result;
  {
    FileLock dstLock;
    result = dstLock.acquire(dst, true, false, true);
    Conn in;
    if (result == ktlb::kOk) {
      int rc = in.open(src, SQLITE_OPEN_READWRITE);  // the log index needs writing
      if (rc != SQLITE_OK) rc = in.open(src, SQLITE_OPEN_READONLY);
      if (rc == SQLITE_OK) rc = in.prepareForSalvage();
      SeenMap seen;
      if (rc == SQLITE_OK) rc = salvage(in, &seen);
      result = rc == SQLITE_OK ? writeFresh(in, seen, dst, rep) : mapSqlite(rc);
    }
  }
  if (result != ktlb::kOk) removeFileSet(dst);
  return result;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace
}  // namespace hpf

KtErrCode HpfStoreFile::rebuild(const std::string& src, const std::string& dst,
                                HpfRebuildReport* report) {
  if (src.empty() || dst.empty() || src == dst) return ktlb::kErrInvalidArg;
  hpf::FileLock lock;
  KtErrCode rc = lock.acquire(src, false, false, true);
  if (rc != ktlb::kOk) return rc;
  return hpf::rebuildLocked(src, dst, report);
}

KtErrCode HpfStoreFile::rebuildInPlace(const std::string& path, std::string* keptPath,
                                       HpfRebuildReport* report) {
  using hpf::fileExists;
  using hpf::mapErrno;
  if (path.empty()) return ktlb::kErrInvalidArg;
  hpf::FileLock lock;
  KtErrCode rc = lock.acquire(path, false, false, true);
  if (rc != ktlb::kOk) return rc;

  std::string fresh = path + ".rebuild";
  for (int n = 1; fileExists(fresh) || fileExists(fresh + "-wal"); ++n)
    fresh = path + ".rebuild-" + std::to_string(n);
  rc = hpf::rebuildLocked(path, fresh, report);
  if (rc != ktlb::kOk) return rc;

  // Keep the old file under a new name, as a copy: `path` goes on naming the
  // old file until the rename below replaces it in one step, and the kept
  // file shares nothing with it. (A hard link would: should the process die
  // between moving the log and that rename, `path` could be opened without
  // its log and its writes would change the kept file under the kept log.)
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    rc = mapErrno(errno);
    hpf::removeFileSet(fresh);
    return rc;
  }
  const std::string base = path + ".damaged-" + hpf::timestamp();
  std::string kept = base;
  for (int n = 1;; ++n) {
    if (!fileExists(kept + "-wal")) {
      int err = hpf::copyFile(path, kept, st.st_mode);
      if (err == 0) break;
      if (err != EEXIST) {
        hpf::removeFileSet(fresh);
        return mapErrno(err);
      }
    }
    kept = base + "-" + std::to_string(n);
  }
  // The old log belongs to the old file: it moves with it, and must never be
  // read as the log of the fresh file.
  const std::string wal = path + "-wal";
  if (fileExists(wal) && ::rename(wal.c_str(), (kept + "-wal").c_str()) != 0) {
    rc = mapErrno(errno);
    ::unlink(kept.c_str());
    hpf::removeFileSet(fresh);
    return rc;
  }
  ::unlink((path + "-shm").c_str());  // an index of the old log only
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    rc = mapErrno(errno);
    if (fileExists(kept + "-wal")) ::rename((kept + "-wal").c_str(), wal.c_str());
    ::unlink(kept.c_str());
    hpf::removeFileSet(fresh);
    return rc;
  }
  rc = hpf::syncParentDirectory(path);
  if (keptPath) *keptPath = kept;
  return rc;
}
