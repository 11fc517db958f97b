// Failures of the file system reach the caller of the store, and a failed
// write leaves the old contents whole: disk full, I/O errors, read-only files.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "hpf/storefile.h"
#include "store_test_support.h"

using namespace storetest;
using kbu::OUString;

namespace {

class StoreFaultTest : public StoreFixture {
 protected:
  static void SetUpTestSuite() { faultvfs::install(); }
  void TearDown() override { faultvfs::clear(); }
};

TEST_F(StoreFaultTest, FailedWriteIsReportedAndKeepsTheOldBytes) {
  struct Case {
    int sqliteCode;
    KtErrCode want;
  } cases[] = {{SQLITE_FULL, ktlb::kErrDiskFull}, {SQLITE_IOERR_WRITE, ktlb::kErrIo}};
  for (const auto& c : cases) {
    const std::string v1 = pattern(9000, 1), v2 = pattern(10000, 2);
    ASSERT_EQ(writeStream(*root_, U("rec"), v1), ktlb::kOk);
    int failures = 0;
    // Fail at each point of a write that spans many pages.
    for (int after = 0; after < 14; ++after) {
      KtLockBytesRef lb;
      ASSERT_EQ(root_->createLockBytes(lb, OUString(), U("rec"), 2), ktlb::kOk);
      size_t n;
      ASSERT_EQ(lb->WriteAt(0, v2.data(), v2.size(), &n), ktlb::kOk);
      faultvfs::failWritesAfter(after, c.sqliteCode);
      KtErrCode rc = lb->Flush();
      faultvfs::clear();
      if (rc == ktlb::kOk) {  // the fault came after the commit point
        ASSERT_EQ(read("rec"), v2) << after;
        ASSERT_EQ(writeStream(*root_, U("rec"), v1), ktlb::kOk);
        continue;
      }
      ++failures;
      EXPECT_EQ(rc, c.want) << after;
      ASSERT_EQ(read("rec"), v1) << after;
      // The handle keeps its contents: flushing again succeeds.
      ASSERT_EQ(lb->Flush(), ktlb::kOk);
      ASSERT_EQ(read("rec"), v2);
      ASSERT_EQ(writeStream(*root_, U("rec"), v1), ktlb::kOk);
    }
    EXPECT_GE(failures, 10);  // a write of 10 pages fails at each of them
    reopen();
    EXPECT_EQ(read("rec"), v1);
  }
}

TEST_F(StoreFaultTest, FailedDirectoryChangesAreReportedAndUndone) {
  HpfStoreDirectoryRef d;
  faultvfs::failWritesAfter(0, SQLITE_FULL);
  EXPECT_EQ(root_->createDirectory(d, OUString(), U("Events"), 3), ktlb::kErrDiskFull);
  EXPECT_FALSE(d.is());
  faultvfs::clear();
  EXPECT_EQ(root_->createDirectory(d, OUString(), U("Events"), 1), ktlb::kErrNotFound);

  ASSERT_EQ(root_->createDirectory(d, OUString(), U("Events"), 3), ktlb::kOk);
  ASSERT_EQ(writeStream(*d, U("5"), "five"), ktlb::kOk);
  faultvfs::failWritesAfter(0, SQLITE_IOERR_WRITE);
  EXPECT_EQ(root_->remove(OUString(), U("Events")), ktlb::kErrIo);
  faultvfs::clear();
  std::string got;
  ASSERT_EQ(readStream(*d, U("5"), &got), ktlb::kOk);
  EXPECT_EQ(got, "five");
}

TEST_F(StoreFaultTest, FailedSyncIsReportedAndTheStoreStaysSound) {
  ASSERT_EQ(writeStream(*root_, U("rec"), "old"), ktlb::kOk);
  faultvfs::failSyncs(SQLITE_IOERR_FSYNC);
  EXPECT_EQ(writeStream(*root_, U("rec"), "new"), ktlb::kErrIo);
  faultvfs::clear();
  // An unsynced log may or may not hold the write after a restart, but the
  // stream is whole either way.
  reopen();
  std::string got = read("rec");
  EXPECT_TRUE(got == "old" || got == "new") << got;
}

TEST_F(StoreFaultTest, CreatingAStoreOnAFullDisk) {
  HpfStoreFile f;
  faultvfs::failWritesAfter(0, SQLITE_FULL);
  EXPECT_EQ(f.initialize(tmp_.file("new.db"), 3, 1024), ktlb::kErrDiskFull);
  faultvfs::clear();
  ASSERT_EQ(f.initialize(tmp_.file("new.db"), 3, 1024), ktlb::kOk);
  EXPECT_TRUE(listEntries(*f.getRootDirectory()).empty());
}

// Runs `body` without the rights to override file modes: as "nobody" in a
// child process when running as root. Answers the body's result.
int unprivileged(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(StoreFaultTest, ReadOnlyFileAndDirectory) {
  ASSERT_EQ(writeStream(*root_, U("s"), "bytes"), ktlb::kOk);
  root_.clear();
  file_.clear();
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0777), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  // Bit i of the result: check i failed.
  int failed = unprivileged([&] {
    int bad = 0;
    HpfStoreFile f;
    if (f.initialize(path_, 3, 1024) != ktlb::kErrReadOnly) bad |= 1;
    if (f.initialize(path_, 1, 1024) != ktlb::kOk) return bad | 2;
    std::string got;
    auto root = f.getRootDirectory();
    if (readStream(*root, U("s"), &got) != ktlb::kOk || got != "bytes") bad |= 4;
    if (writeStream(*root, U("s"), "x") != ktlb::kErrReadOnly) bad |= 8;
    return bad;
  });
  EXPECT_EQ(failed, 0);

  ASSERT_EQ(chmod(path_.c_str(), 0666), 0);
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0555), 0);  // no room for the log
  failed = unprivileged([&] {
    HpfStoreFile f;
    return f.initialize(path_, 3, 1024) == ktlb::kErrReadOnly ? 0 : 1;
  });
  EXPECT_EQ(failed, 0);
  ASSERT_EQ(chmod(tmp_.path().c_str(), 0755), 0);
  open();
  EXPECT_EQ(read("s"), "bytes");
}

}  // namespace
