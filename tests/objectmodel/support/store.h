// Store files for the container and format-manager tests: one fresh file per
// test under the build tree, removed when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hpf/storefile.h"
#include "kbu/oustring.h"
#include "objectmodel/storedformat.h"
#include "tools/stream.h"

namespace cxtest {

class TempStore {
 public:
  TempStore() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    aDir = std::filesystem::path(CX_BINARY_DIR) / "objectmodel_stores" /
           (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(aDir);
    std::filesystem::create_directories(aDir);
  }
  ~TempStore() { std::filesystem::remove_all(aDir); }

  std::string Path(const char* name = "test.store") const { return (aDir / name).string(); }

  // A store file opened for reading and writing (or reading only).
  HpfStoreFileRef Open(uint16_t mode = hpf::kModeReadWrite, const char* name = "test.store") const {
    HpfStoreFileRef file(new HpfStoreFile);
    EXPECT_EQ(file->initialize(Path(name), mode, 1024), ktlb::kOk);
    return file;
  }

 private:
  std::filesystem::path aDir;
};

// The bytes of stream `name` of `dir`; empty (and *found false) when missing.
inline std::vector<uint8_t> ReadStream(const HpfStoreDirectoryRef& dir, const kbu::OUString& name,
                                       bool* found = nullptr) {
  KtLockBytesRef bytes;
  const bool ok = dir->createLockBytes(bytes, kbu::OUString(), name, hpf::kModeRead) == ktlb::kOk;
  if (found) *found = ok;
  std::vector<uint8_t> out;
  if (!ok) return out;
  uint64_t size = 0;
  bytes->Stat(&size);
  out.resize(size);
  size_t read = 0;
  bytes->ReadAt(0, out.data(), out.size(), &read);
  out.resize(read);
  return out;
}

inline void WriteStream(const HpfStoreDirectoryRef& dir, const kbu::OUString& name, const std::vector<uint8_t>& b) {
  KtLockBytesRef bytes;
  ASSERT_EQ(dir->createLockBytes(bytes, kbu::OUString(), name, hpf::kModeWrite), ktlb::kOk);
  size_t written = 0;
  ASSERT_EQ(bytes->WriteAt(0, b.data(), b.size(), &written), ktlb::kOk);
  ASSERT_EQ(bytes->Flush(), ktlb::kOk);
}

inline bool HasStream(const HpfStoreDirectoryRef& dir, const kbu::OUString& name) {
  bool found = false;
  ReadStream(dir, name, &found);
  return found;
}

}  // namespace cxtest
