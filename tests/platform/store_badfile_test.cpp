// Files that are not sound stores: each answers 3861 without being changed,
// and a rebuild keeps what can be read, keeps the old file beside the new one
// and never crashes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <set>

#include "hpf/storefile.h"
#include "store_test_support.h"

using namespace storetest;
using kbu::OUString;

namespace {

using Tree = std::map<std::string, std::string>;  // "dir/name" -> bytes; a directory has "/"

class StoreBadFileTest : public ::testing::Test {
 protected:
  // Fills a store at path_ with `dirs` directories of `perDir` streams.
  Tree build(int dirs, int perDir, size_t size) {
    Tree tree;
    HpfStoreFile f;
    EXPECT_EQ(f.initialize(path_, 3, 1024), ktlb::kOk);
    auto root = f.getRootDirectory();
    for (int d = 0; d < dirs; ++d) {
      std::string dn = "owner" + std::to_string(d) + "Events";
      HpfStoreDirectoryRef dir;
      EXPECT_EQ(root->createDirectory(dir, OUString(), U(dn), 3), ktlb::kOk);
      tree[dn] = "/";
      for (int i = 0; i < perDir; ++i) {
        std::string bytes = pattern(size + (i % 7) * 13, d * 1000 + i);
        EXPECT_EQ(writeStream(*dir, U(std::to_string(i + 5)), bytes), ktlb::kOk);
        tree[dn + "/" + std::to_string(i + 5)] = bytes;
      }
    }
    EXPECT_EQ(writeStream(*root, U("Options"), "options"), ktlb::kOk);
    tree["Options"] = "options";
    return tree;
  }
  // Everything in the store at `path`, read through the store.
  static Tree dump(const std::string& path) {
    Tree tree;
    HpfStoreFile f;
    EXPECT_EQ(f.initialize(path, 1, 1024), ktlb::kOk);
    if (!f.isInitialized()) return tree;
    dumpDir(*f.getRootDirectory(), "", &tree);
    return tree;
  }
  static void dumpDir(HpfStoreDirectory& dir, const std::string& prefix, Tree* tree) {
    for (auto& [name, isDir] : listEntries(dir)) {
      if (isDir) {
        HpfStoreDirectoryRef sub;
        ASSERT_EQ(dir.createDirectory(sub, OUString(), U(name), 1), ktlb::kOk);
        (*tree)[prefix + name] = "/";
        dumpDir(*sub, prefix + name + "/", tree);
      } else {
        ASSERT_EQ(readStream(dir, U(name), &(*tree)[prefix + name]), ktlb::kOk);
      }
    }
  }
  // initialize answers 3861 and leaves the file as it was.
  void expectRebuildRequest() {
    std::string before = readFile(path_);
    HpfStoreFile f;
    EXPECT_EQ(f.initialize(path_, 3, 1024), ktlb::kErrRebuild);
    EXPECT_FALSE(f.getRootDirectory().is());
    f.close();
    EXPECT_TRUE(readFile(path_) == before) << "the file was changed";
  }
  // Rebuilds in place; the old bytes are kept beside and the result opens.
  HpfRebuildReport rebuildAndCheck() {
    std::string before = readFile(path_);
    std::string kept;
    HpfRebuildReport rep;
    EXPECT_EQ(HpfStoreFile::rebuildInPlace(path_, &kept, &rep), ktlb::kOk);
    EXPECT_EQ(kept.rfind(path_ + ".damaged-", 0), 0u) << kept;
    EXPECT_TRUE(readFile(kept) == before) << "the kept file differs";
    HpfStoreFile f;
    EXPECT_EQ(f.initialize(path_, 3, 1024), ktlb::kOk);
    return rep;
  }
  // The rebuilt tree holds only entries of `original`; answers how many of
  // its streams have their original bytes.
  static size_t checkSubset(const Tree& rebuilt, const Tree& original) {
    size_t same = 0;
    for (const auto& [k, v] : rebuilt) {
      auto it = original.find(k);
      EXPECT_NE(it, original.end()) << k;
      if (it != original.end() && v == it->second && v != "/") ++same;
    }
    return same;
  }

  TempDir tmp_;
  std::string path_ = tmp_.file("calendar.db");
};

TEST_F(StoreBadFileTest, FilesThatAreNotStores) {
  sqlite3* db = nullptr;
  std::string foreign = tmp_.file("foreign.db");
  ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)", 0, 0, 0), SQLITE_OK);
  sqlite3_close(db);
  std::string garbageAfterMagic = std::string("SQLite format 3\0", 16) + pattern(5000, 3);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"text", std::string(3000, 'x')},
      {"random bytes", pattern(8192, 7)},
      {"another database", readFile(foreign)},
      {"header magic, garbage after", garbageAfterMagic},
      {"one byte", "\x01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : tmp_.files())
      if (f != "foreign.db") ::unlink(tmp_.file(f).c_str());
    writeFile(path_, c.bytes);
    expectRebuildRequest();
    HpfRebuildReport rep = rebuildAndCheck();
    EXPECT_EQ(rep.streams, 0u);
    EXPECT_TRUE(dump(path_).empty());
  }
}

TEST_F(StoreBadFileTest, EmptyFileBecomesAStore) {
  writeFile(path_, "");
  HpfStoreFile f;
  ASSERT_EQ(f.initialize(path_, 3, 1024), ktlb::kOk);
  EXPECT_EQ(writeStream(*f.getRootDirectory(), U("a"), "b"), ktlb::kOk);
}

TEST_F(StoreBadFileTest, RebuildOfASoundStoreCopiesEverything) {
  Tree tree = build(4, 30, 500);
  HpfStoreFile f;
  ASSERT_EQ(f.initialize(path_, 3, 1024), ktlb::kOk);
  {
    // Nested directories, an empty directory, an empty stream, Unicode names.
    auto root = f.getRootDirectory();
    HpfStoreDirectoryRef a, b, c;
    ASSERT_EQ(root->createDirectory(a, OUString(), U("\xE6\x97\xA5"), 3), ktlb::kOk);
    ASSERT_EQ(a->createDirectory(b, OUString(), U("b"), 3), ktlb::kOk);
    ASSERT_EQ(b->createDirectory(c, OUString(), U("empty"), 3), ktlb::kOk);
    ASSERT_EQ(writeStream(*b, U("nothing"), ""), ktlb::kOk);
    tree["\xE6\x97\xA5"] = tree["\xE6\x97\xA5/b"] = tree["\xE6\x97\xA5/b/empty"] = "/";
    tree["\xE6\x97\xA5/b/nothing"] = "";
    // The source must not be open.
    EXPECT_EQ(HpfStoreFile::rebuild(path_, tmp_.file("copy.db")), ktlb::kErrLocked);
  }
  f.close();
  EXPECT_EQ(HpfStoreFile::rebuild(path_, path_), ktlb::kErrInvalidArg);
  EXPECT_EQ(HpfStoreFile::rebuild(tmp_.file("missing"), tmp_.file("x")), ktlb::kErrNotFound);
  writeFile(tmp_.file("taken"), "keep me");
  EXPECT_EQ(HpfStoreFile::rebuild(path_, tmp_.file("taken")), ktlb::kErrInvalidArg);
  EXPECT_EQ(readFile(tmp_.file("taken")), "keep me");

  HpfRebuildReport rep;
  ASSERT_EQ(HpfStoreFile::rebuild(path_, tmp_.file("copy.db"), &rep), ktlb::kOk);
  EXPECT_EQ(rep.directories, 7u);
  EXPECT_EQ(rep.streams, 122u);
  EXPECT_EQ(rep.lost, 0u);
  // The copy is a finished file: no log beside it.
  EXPECT_FALSE(pathExists(tmp_.file("copy.db-wal")));
  EXPECT_TRUE(dump(tmp_.file("copy.db")) == tree);
  EXPECT_TRUE(dump(path_) == tree);  // the source is unchanged
}

TEST_F(StoreBadFileTest, RebuiltFileKeepsTheAccessRightsOfTheOldOne) {
  build(1, 20, 100);
  std::string bytes = readFile(path_);
  writeFile(path_, bytes.substr(0, bytes.size() / 2));
  for (mode_t perms : {0600, 0640}) {
    SCOPED_TRACE(perms);
    ASSERT_EQ(::chmod(path_.c_str(), perms), 0);
    std::string kept;
    ASSERT_EQ(HpfStoreFile::rebuildInPlace(path_, &kept), ktlb::kOk);
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, perms);
    std::string copy = tmp_.file("copy.db");
    ::unlink(copy.c_str());
    ASSERT_EQ(HpfStoreFile::rebuild(kept, copy), ktlb::kOk);
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, perms);
  }
}

TEST_F(StoreBadFileTest, TruncatedStore) {
  Tree tree = build(3, 100, 300);
  std::string bytes = readFile(path_);
  for (double keep : {0.9, 0.5, 0.1}) {
    SCOPED_TRACE(keep);
    writeFile(path_, bytes.substr(0, static_cast<size_t>(bytes.size() * keep)));
    expectRebuildRequest();
    HpfRebuildReport rep = rebuildAndCheck();
    Tree rebuilt = dump(path_);
    size_t same = checkSubset(rebuilt, tree);
    EXPECT_EQ(rep.streams + rep.directories, rebuilt.size());
    // Rows are in rowid order, so most come before the cut. (A row on the
    // page cut in half may come back with zeros: damage inside a stream's
    // bytes is not detectable.)
    if (keep == 0.9) {
      EXPECT_GE(same, 250u);
    }
    for (const auto& f : tmp_.files())
      if (f.find(".damaged-") != std::string::npos) ::unlink(tmp_.file(f).c_str());
  }
}

// Pages of the store by what they hold, from SQLite's dbstat table.
std::map<std::string, std::vector<int64_t>> pagesByType(const std::string& path) {
  std::map<std::string, std::vector<int64_t>> pages;
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, pagetype, pageno FROM dbstat ORDER BY pageno", -1, &s,
                         nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW)
      pages[std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + ":" +
            reinterpret_cast<const char*>(sqlite3_column_text(s, 1))]
          .push_back(sqlite3_column_int64(s, 2));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return pages;
}

void damagePage(std::string* bytes, int64_t pageno, uint32_t seed) {
  std::string junk = pattern(1024, seed);
  bytes->replace(static_cast<size_t>(pageno - 1) * 1024, 1024, junk);
}

TEST_F(StoreBadFileTest, DamagedPagesCostOnlyTheirRows) {
  Tree tree = build(2, 300, 200);
  auto pages = pagesByType(path_);
  auto& leaves = pages["hpf_entry:leaf"];
  auto& indexLeaves = pages["hpf_entry_name:leaf"];
  if (leaves.size() < 20 || indexLeaves.size() < 5) GTEST_SKIP() << "no dbstat";
  std::string bytes = readFile(path_);
  // Three table leaves spread over the table, and an index leaf.
  for (size_t i : {leaves.size() / 4, leaves.size() / 2, leaves.size() * 3 / 4})
    damagePage(&bytes, leaves[i], static_cast<uint32_t>(i));
  damagePage(&bytes, indexLeaves[indexLeaves.size() / 2], 99);
  writeFile(path_, bytes);

  expectRebuildRequest();
  HpfRebuildReport rep = rebuildAndCheck();
  Tree rebuilt = dump(path_);
  size_t same = checkSubset(rebuilt, tree);
  // A leaf holds a few rows of 200-byte streams; only those rows are lost.
  EXPECT_EQ(same, rep.streams);
  EXPECT_GE(rep.streams, 601u - 3 * 6);
  EXPECT_EQ(rebuilt.count("owner0Events"), 1u);
  EXPECT_EQ(rebuilt.count("owner1Events"), 1u);
}

// One changed byte in a name held by the name index leaves every page well
// formed, but the index no longer matches the table: the stream could not be
// found by its name, and the walk would show a name that does not exist.
TEST_F(StoreBadFileTest, IndexThatNoLongerMatchesTheTable) {
  Tree tree = build(1, 300, 100);
  auto pages = pagesByType(path_);
  auto& indexLeaves = pages["hpf_entry_name:leaf"];
  if (indexLeaves.size() < 3) GTEST_SKIP() << "no dbstat";
  std::string bytes = readFile(path_);
  const size_t start = static_cast<size_t>(indexLeaves[indexLeaves.size() / 2] - 1) * 1024;
  // A record name of three digits in the page's cell area.
  size_t at = std::string::npos;
  for (size_t i = start + 1024 - 4; i > start + 100 && at == std::string::npos; --i)
    if (isdigit(static_cast<unsigned char>(bytes[i])) &&
        isdigit(static_cast<unsigned char>(bytes[i + 1])) &&
        isdigit(static_cast<unsigned char>(bytes[i + 2])))
      at = i + 1;
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'x';
  writeFile(path_, bytes);

  expectRebuildRequest();
  rebuildAndCheck();
  // The table still held every row: nothing is lost.
  EXPECT_TRUE(dump(path_) == tree);
}

TEST_F(StoreBadFileTest, DamagedInnerPagesAndHeader) {
  Tree tree = build(3, 200, 400);
  std::string original = readFile(path_);
  auto pages = pagesByType(path_);
  struct Case {
    const char* what;
    std::vector<int64_t> victims;
  } cases[] = {
      {"table interior page", pages["hpf_entry:internal"]},
      {"index pages", pages["hpf_entry_name:internal"]},
      {"every tenth page", {}},
      {"schema page", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = original;
    for (int64_t p : c.victims) damagePage(&bytes, p, static_cast<uint32_t>(p));
    if (c.victims.empty()) {
      // Every tenth page of the file.
      for (size_t p = 10; p * 1024 < bytes.size(); p += 10) damagePage(&bytes, p, p);
    }
    writeFile(path_, bytes);
    expectRebuildRequest();
    rebuildAndCheck();
    checkSubset(dump(path_), tree);
    for (const auto& f : tmp_.files())
      if (f.find(".damaged-") != std::string::npos) ::unlink(tmp_.file(f).c_str());
  }
}

TEST_F(StoreBadFileTest, RebuildReadsThroughTheLogAndKeepsItWithTheOldFile) {
  Tree tree = build(2, 150, 300);
  // A process writes into the log and dies before any checkpoint.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HpfStoreFile f;
    if (f.initialize(path_, 3, 1024) != ktlb::kOk) _exit(1);
    if (writeStream(*f.getRootDirectory(), U("late"), "in the log only") != ktlb::kOk) _exit(2);
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(pathExists(path_ + "-wal"));
  // Damage a table leaf far from the rows the late write touched.
  auto pages = pagesByType(path_);
  std::string bytes = readFile(path_);
  damagePage(&bytes, pages["hpf_entry:leaf"][2], 5);
  writeFile(path_, bytes);
  std::string wal = readFile(path_ + "-wal");
  tree["late"] = "in the log only";

  expectRebuildRequest();
  struct stat old {};
  ASSERT_EQ(::stat(path_.c_str(), &old), 0);
  std::string kept;
  ASSERT_EQ(HpfStoreFile::rebuildInPlace(path_, &kept), ktlb::kOk);
  EXPECT_FALSE(pathExists(path_ + "-wal"));
  EXPECT_TRUE(readFile(kept + "-wal") == wal);
  // The kept file is a file of its own, not another name of the old one:
  // nothing opened at the old name can change it under its log.
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_FALSE(st.st_dev == old.st_dev && st.st_ino == old.st_ino);
  Tree rebuilt = dump(path_);
  EXPECT_EQ(rebuilt["late"], "in the log only");
  checkSubset(rebuilt, tree);
}

}  // namespace
