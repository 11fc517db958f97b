/*
 * Supports store tests at three levels: temporary files on disk, a fixture that opens a store in
 * them, and a SQLite VFS that can fail writes and syncs. The VFS puts its own File in front of
 * each real file and forwards calls, consulting shared atomic settings before a write or sync.
 * install must run before the connections it should affect are opened, while faults can be armed
 * and cleared at any time afterwards.
 */
#include "store_test_support.h"

#include <dirent.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace storetest {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "cxstore-XXXXXX").string();
  // mkdtemp replaces the X characters inside tmpl itself, so it needs a writable string. On
  // failure it returns null and path_ stays empty, which the destructor takes as nothing to
  // remove.
  char* p = mkdtemp(tmpl.data());
  path_ = p ? p : "";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::files() const {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(path_))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void StoreFixture::open(uint16_t mode, HpfDurability d) {
  file_ = new HpfStoreFile();
  file_->setDurability(d);
  // A failed ASSERT returns from open only, so the caller goes on with root_ unset.
  ASSERT_EQ(file_->initialize(path_, mode, 1024), ktlb::kOk);
  root_ = file_->getRootDirectory();
  ASSERT_TRUE(root_.is());
}

// Both references are dropped before open creates a new file object. The durability is not carried
// over: open falls back to its default, Full.
void StoreFixture::reopen(uint16_t mode) {
  root_.clear();
  file_.clear();
  open(mode);
}

std::string StoreFixture::read(std::string_view name) {
  std::string got;
  EXPECT_EQ(readStream(*root_, U(name), &got), ktlb::kOk) << name;
  return got;
}

KtErrCode writeStream(HpfStoreDirectory& dir, const kbu::OUString& name, std::string_view bytes) {
  KtLockBytesRef lb;
  KtErrCode rc = dir.createLockBytes(lb, kbu::OUString(), name, hpf::kModeWrite);
  if (rc != ktlb::kOk) return rc;
  size_t written = 0;
  rc = lb->WriteAt(0, bytes.data(), bytes.size(), &written);
  if (rc != ktlb::kOk) return rc;
  return lb->Flush();
}

KtErrCode readStream(HpfStoreDirectory& dir, const kbu::OUString& name, std::string* bytes) {
  KtLockBytesRef lb;
  KtErrCode rc = dir.createLockBytes(lb, kbu::OUString(), name, hpf::kModeRead);
  if (rc != ktlb::kOk) return rc;
  uint64_t size = 0;
  lb->Stat(&size);
  bytes->assign(size, '\0');
  size_t read = 0;
  rc = lb->ReadAt(0, bytes->data(), size, &read);
  // Cuts the buffer to what was really read, so a short read leaves no zero padding at the end. If
  // opening the stream fails, *bytes is not touched at all.
  bytes->resize(read);
  return rc;
}

std::vector<std::pair<std::string, bool>> listEntries(HpfStoreDirectory& dir) {
  std::vector<std::pair<std::string, bool>> out;
  HpfStoreIterator it;
  for (dir.begin(it); it.isValid(); dir.next(it))
    out.emplace_back(it.getName().toUtf8(), it.isDirectory());
  return out;
}

bool pathExists(const std::string& path) { return std::filesystem::exists(path); }

// A file that cannot be opened reads as an empty string, so check pathExists where the difference
// matters.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A xorshift generator whose low byte gives each character. The same seed always gives the same
// bytes, and a shorter pattern is a prefix of a longer one. Seed 0 starts at x = 1, which steps to
// 0x42021, so the first byte is 0x21.
std::string pattern(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

namespace faultvfs {
namespace {

sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gVfs;
std::atomic<int64_t> gWritesLeft{-1};  // -1: no write fault armed
std::atomic<int> gWriteCode{SQLITE_OK};
std::atomic<int> gSyncCode{SQLITE_OK};

// SQLite allocates this and knows it only as a sqlite3_file, so base must stay the first member
// for the casts to hold. The real file lives in a separate block that xClose frees.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
};
sqlite3_io_methods gMethods;

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int xClose(sqlite3_file* f) {
  int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
  sqlite3_free(real(f));
  return rc;
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return real(f)->pMethods->xRead(real(f), b, n, o);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  int64_t left = gWritesLeft.load();
  // Takes one write from the budget without letting threads share it; a failed exchange reloads
  // left. With n = 2 the count goes 2, 1, 0 over two writes and the third one fails. At -1 the
  // loop and the test below are both skipped.
  while (left > 0 && !gWritesLeft.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) return gWriteCode.load();
  return real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
  int code = gSyncCode.load();
  if (code != SQLITE_OK) return code;
  return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheck(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int xFileControl(sqlite3_file* f, int op, void* a) {
  return real(f)->pMethods->xFileControl(real(f), op, a);
}
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDevChar(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int pg, int sz, int ext, void volatile** pp) {
  return real(f)->pMethods->xShmMap(real(f), pg, sz, ext, pp);
}
int xShmLock(sqlite3_file* f, int off, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), off, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** pp) {
  return real(f)->pMethods->xFetch(real(f), o, n, pp);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
  return real(f)->pMethods->xUnfetch(real(f), o, p);
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  // SQLite calls xClose even after a failed open if pMethods is set, so it stays null until the
  // real file is open.
  file->base.pMethods = nullptr;
  file->real = static_cast<sqlite3_file*>(sqlite3_malloc(gReal->szOsFile));
  if (!file->real) return SQLITE_NOMEM;
  // Zeroed so that pMethods reads as null if the real xOpen never sets it.
  std::memset(file->real, 0, static_cast<size_t>(gReal->szOsFile));
  int rc = gReal->xOpen(gReal, name, file->real, flags, outFlags);
  if (rc != SQLITE_OK || !file->real->pMethods) {
    sqlite3_free(file->real);
    return rc;
  }
  file->base.pMethods = &gMethods;
  return rc;
}

}  // namespace

void install() {
  // A second run would find this VFS as the default and make it forward to itself without end.
  if (gReal) return;
  gReal = sqlite3_vfs_find(nullptr);
  // Version 3 tells SQLite that the shared-memory and fetch entries are present.
  gMethods = {3,        xClose,     xRead,       xWrite,   xTruncate,   xSync,
              xFileSize, xLock,     xUnlock,     xCheck,   xFileControl, xSectorSize,
              xDevChar,  xShmMap,   xShmLock,    xShmBarrier, xShmUnmap, xFetch,
              xUnfetch};
  // The copy keeps the default VFS's other functions and its private data; only the opening of
  // files is replaced.
  gVfs = *gReal;
  gVfs.zName = "cx-fault";
  gVfs.szOsFile = sizeof(File);
  gVfs.xOpen = xOpen;
  gVfs.pNext = nullptr;
  sqlite3_vfs_register(&gVfs, 1);
}

void failWritesAfter(int64_t n, int sqliteCode) {
  // The code is stored before the count, so a write that sees the new budget run out also finds
  // the matching code.
  gWriteCode = sqliteCode;
  gWritesLeft = n;
}

void failSyncs(int sqliteCode) { gSyncCode = sqliteCode; }

// gWriteCode may keep its old value, as it is not read while the count is -1.
void clear() {
  gWritesLeft = -1;
  gSyncCode = SQLITE_OK;
}

}  // namespace faultvfs
}  // namespace storetest
