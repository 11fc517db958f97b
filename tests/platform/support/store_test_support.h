// Helpers for the structured-store tests: a temporary directory, whole-stream
// reads and writes, and a fault-injecting SQLite VFS.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hpf/storedirectory.h"
#include "hpf/storefile.h"
#include "kbu/oustring.h"

namespace storetest {

// A fresh directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names of the files in the directory, sorted.
  std::vector<std::string> files() const;

 private:
  std::string path_;
};

inline kbu::OUString U(std::string_view utf8) { return kbu::OUString::fromUtf8(utf8); }

// Opens `name` with mode 2, writes `bytes` from the start and flushes.
KtErrCode writeStream(HpfStoreDirectory& dir, const kbu::OUString& name, std::string_view bytes);
// Reads the whole stream `name` (mode 1).
KtErrCode readStream(HpfStoreDirectory& dir, const kbu::OUString& name, std::string* bytes);
// The entries of `dir` in walk order: (UTF-8 name, is a directory).
std::vector<std::pair<std::string, bool>> listEntries(HpfStoreDirectory& dir);

bool pathExists(const std::string& path);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);

// A store at <temporary directory>/store.db, opened for every test.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void open(uint16_t mode = hpf::kModeReadWrite, HpfDurability d = HpfDurability::Full);
  // Releases root_ and file_ and opens again; other references must be gone.
  void reopen(uint16_t mode = hpf::kModeReadWrite);
  // The stream `name` of the root; the read must succeed.
  std::string read(std::string_view name);

  TempDir tmp_;
  std::string path_ = tmp_.file("store.db");
  HpfStoreFileRef file_;
  HpfStoreDirectoryRef root_;
};

// A deterministic byte pattern of `size` bytes.
std::string pattern(size_t size, uint32_t seed);

// A VFS that wraps the default one and fails chosen calls. install() makes it
// the default for connections opened afterwards; with no fault armed it
// passes everything through.
namespace faultvfs {
void install();
// After `n` more successful writes, every xWrite answers `sqliteCode`.
void failWritesAfter(int64_t n, int sqliteCode);
// Every xSync answers `sqliteCode`.
void failSyncs(int sqliteCode);
void clear();
}  // namespace faultvfs

}  // namespace storetest
