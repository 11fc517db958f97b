// The store from several threads: readers run beside the writer and see whole
// versions only, writers are serialised, shared directory objects and
// concurrent creation of one directory are safe.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "hpf/storefile.h"
#include "store_test_support.h"

using namespace storetest;
using kbu::OUString;

namespace {

// Version `v` of stream `k`: a header (k, v) repeated over a length that
// changes with v, so a mix of two versions shows.
std::string version(uint32_t k, uint32_t v) {
  size_t len = 16 + (v * 7919 + k * 104729) % 9000;
  std::string s(len, '\0');
  for (size_t i = 0; i + 8 <= len; i += 8) {
    std::memcpy(&s[i], &k, 4);
    std::memcpy(&s[i + 4], &v, 4);
  }
  return s;
}

// The version a stream holds, or -1 when it is not one whole version of k.
int64_t versionOf(const std::string& s, uint32_t k) {
  if (s.size() < 16) return -1;
  uint32_t v;
  std::memcpy(&v, &s[4], 4);
  return s == version(k, v) ? v : -1;
}

class StoreMtTest : public StoreFixture {
 protected:
  // Threads, not disks, are under test.
  void SetUp() override { open(hpf::kModeReadWrite, HpfDurability::Normal); }
};

TEST_F(StoreMtTest, ReadersSeeWholeVersionsInOrderWhileAWriterRuns) {
  constexpr uint32_t kStreams = 8, kVersions = 60;
  for (uint32_t k = 0; k < kStreams; ++k)
    ASSERT_EQ(writeStream(*root_, U(std::to_string(k)), version(k, 0)), ktlb::kOk);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0}, reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      std::vector<int64_t> seen(kStreams, 0);
      for (uint32_t i = t; !done.load() || i < 200; ++i) {
        uint32_t k = i % kStreams;
        std::string got;
        if (readStream(*root_, U(std::to_string(k)), &got) != ktlb::kOk) {
          ++bad;
          continue;
        }
        int64_t v = versionOf(got, k);
        if (v < seen[k]) ++bad;  // torn (-1) or older than one seen before
        else seen[k] = v;
        ++reads;
      }
    });
  }
  std::thread writer([&] {
    for (uint32_t v = 1; v <= kVersions; ++v)
      for (uint32_t k = 0; k < kStreams; ++k)
        if (writeStream(*root_, U(std::to_string(k)), version(k, v)) != ktlb::kOk) ++bad;
    done = true;
  });
  writer.join();
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(reads.load(), 800);
  for (uint32_t k = 0; k < kStreams; ++k) {
    std::string got;
    ASSERT_EQ(readStream(*root_, U(std::to_string(k)), &got), ktlb::kOk);
    EXPECT_EQ(versionOf(got, k), kVersions);
  }
}

TEST_F(StoreMtTest, WritersFromManyThreads) {
  HpfStoreDirectoryRef shared;
  ASSERT_EQ(root_->createDirectory(shared, OUString(), U("Events"), 3), ktlb::kOk);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      // Every thread opens the same directory itself, and shares `shared`.
      HpfStoreDirectoryRef mine;
      if (root_->createDirectory(mine, OUString(), U("Events"), 3) != ktlb::kOk) ++bad;
      for (uint32_t v = 1; v <= 40; ++v) {
        if (writeStream(*mine, U("own" + std::to_string(t)), version(t, v)) != ktlb::kOk) ++bad;
        if (writeStream(*shared, U("common"), version(99, t * 1000 + v)) != ktlb::kOk) ++bad;
        HpfStoreIterator it;
        for (shared->begin(it); it.isValid(); shared->next(it)) {
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
  for (uint32_t t = 0; t < 6; ++t) {
    std::string got;
    ASSERT_EQ(readStream(*shared, U("own" + std::to_string(t)), &got), ktlb::kOk);
    EXPECT_EQ(versionOf(got, t), 40);
  }
  std::string got;
  ASSERT_EQ(readStream(*shared, U("common"), &got), ktlb::kOk);
  EXPECT_EQ(versionOf(got, 99) % 1000, 40);
  EXPECT_EQ(listEntries(*root_).size(), 1u);
}

TEST_F(StoreMtTest, RemovingADirectoryWhileOthersUseIt) {
  std::atomic<bool> done{false};
  std::atomic<int> unexpected{0};
  std::vector<std::thread> users;
  for (int t = 0; t < 3; ++t) {
    users.emplace_back([&, t] {
      while (!done.load()) {
        HpfStoreDirectoryRef d;
        KtErrCode rc = root_->createDirectory(d, OUString(), U("Tasks"), 3);
        if (rc != ktlb::kOk && rc != ktlb::kErrNotFound) ++unexpected;
        if (!d) continue;
        // The directory may vanish at any point: only "not found" may say so.
        rc = writeStream(*d, U("s" + std::to_string(t)), "x");
        if (rc != ktlb::kOk && rc != ktlb::kErrNotFound) ++unexpected;
        std::string got;
        rc = readStream(*d, U("s" + std::to_string(t)), &got);
        if (rc != ktlb::kOk && rc != ktlb::kErrNotFound) ++unexpected;
      }
    });
  }
  for (int i = 0; i < 150; ++i) {
    KtErrCode rc = root_->remove(OUString(), U("Tasks"));
    if (rc != ktlb::kOk && rc != ktlb::kErrNotFound) ++unexpected;
    std::this_thread::yield();
  }
  done = true;
  for (auto& u : users) u.join();
  EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
