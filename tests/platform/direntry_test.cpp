/*
 * Checks DirEntry's path handling and its file operations against the real file system. The plain
 * tests compare path text: normalising, splitting, joining, length limits and the choice of
 * temporary directory. The fixture tests start from dir_, which ScratchDirTest supplies, and build
 * names below it with operator+. They write and read contents with plain streams, so the checks on
 * moved or deleted files do not rest on DirEntry alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "scratchdir.h"
#include "tools/direntry.h"

namespace {

// The stream is a temporary, so it is flushed and closed at the end of the statement and callers
// can stat, move or read the file at once.
void WriteFile(const String& path, const std::string& text) {
  std::ofstream(path.GetBuffer(), std::ios::binary) << text;
}

std::string ReadFile(const String& path) {
  // A file that cannot be opened reads as an empty string, not as an error.
  std::ifstream in(path.GetBuffer(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string S(const String& s) { return std::string(s.GetView()); }

using DirEntryTest = ScratchDirTest;

}  // namespace

TEST(DirEntry, FullPathsAreAbsoluteAndNormalised) {
  EXPECT_EQ(S(DirEntry("/a/./b//c/../d/").GetFull()), "/a/b/d");
  EXPECT_EQ(S(DirEntry("/").GetFull()), "/");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(S(DirEntry("x/y").GetFull()), std::string(cwd) + "/x/y");
  EXPECT_EQ(S(DirEntry().GetFull()), cwd);
  // Too long for the limit: empty, never a cut path.
  EXPECT_EQ(S(DirEntry("/abcdef").GetFull(0, 7)), "/abcdef");
  // The path has seven characters, so a limit of 7 holds it whole and 6 is one short.
  EXPECT_EQ(S(DirEntry("/abcdef").GetFull(0, 6)), "");
  EXPECT_EQ(S(DirEntry("/a/b/name.txt").GetName()), "name.txt");
  EXPECT_EQ(S(DirEntry("/a/b/name.txt").GetPath().GetFull()), "/a/b");
  EXPECT_EQ(S(DirEntry("/name").GetPath().GetFull()), "/");
  EXPECT_EQ(S((DirEntry("/a") + DirEntry("b.htm")).GetFull()), "/a/b.htm");
  // An absolute right operand replaces the left one instead of being appended.
  EXPECT_EQ(S((DirEntry("/a") + DirEntry("/abs")).GetFull()), "/abs");
  EXPECT_TRUE(DirEntry("/a/b/../c") == DirEntry("/a/c"));
}

TEST(DirEntry, TemporaryDirectoryFollowsTmpdir) {
  const char* old = std::getenv("TMPDIR");
  // A copy is needed because the setenv calls below may invalidate the pointer from getenv.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(S(DirEntry(DirEntryKind::kTemp).GetFull()), "/var/tmp");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(S(DirEntry(DirEntryKind::kTemp).GetFull()), "/tmp");
  // A variable that was unset must be removed again, not set to empty, so that later tests in this
  // process see the original environment.
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

TEST_F(DirEntryTest, TempNamesAreFreshAndInsideTheDirectory) {
  const DirEntry a = dir_.TempName();
  const DirEntry b = dir_.TempName();
  // Neither name exists on disk, so looking only for existing files would not be enough to keep
  // them apart.
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a.GetPath() == dir_);
  EXPECT_EQ(a.GetName().Len(), 18u);
  EXPECT_EQ(a.GetName().Search("cx"), 0u);
  EXPECT_FALSE(a.Exists());  // nothing is created
  // The temporary directory itself is the GetPath of a temporary name.
  EXPECT_TRUE(DirEntry(DirEntryKind::kTemp).TempName().GetPath() == DirEntry(DirEntryKind::kTemp));
}

TEST_F(DirEntryTest, ExistsMoveDeleteAndKill) {
  const DirEntry src = dir_ + DirEntry("src.txt");
  const DirEntry dst = dir_ + DirEntry("dst.txt");
  EXPECT_FALSE(src.Exists());
  EXPECT_FALSE(src.Delete());
  WriteFile(src.GetFull(), "new");
  WriteFile(dst.GetFull(), "old");
  EXPECT_TRUE(src.Exists());
  EXPECT_FALSE(src.IsDirectory());
  EXPECT_TRUE(dir_.IsDirectory());
  ASSERT_TRUE(src.MoveTo(dst));  // replaces the file there
  EXPECT_FALSE(src.Exists());
  EXPECT_EQ(ReadFile(dst.GetFull()), "new");
  EXPECT_FALSE(src.MoveTo(dst));  // nothing to move
  EXPECT_TRUE(dst.Delete());
  EXPECT_FALSE(dst.Exists());

  const DirEntry tree = dir_ + DirEntry("tree");
  ASSERT_EQ(mkdir(tree.GetFull().GetBuffer(), 0700), 0);
  ASSERT_EQ(mkdir((tree + DirEntry("sub")).GetFull().GetBuffer(), 0700), 0);
  WriteFile((tree + DirEntry("sub/f")).GetFull(), "x");
  // A link out of the tree is removed, never followed.
  const DirEntry outside = dir_ + DirEntry("keep.txt");
  WriteFile(outside.GetFull(), "keep");
  ASSERT_EQ(symlink(outside.GetFull().GetBuffer(), (tree + DirEntry("link")).GetFull().GetBuffer()), 0);
  // Delete takes no directory with entries; Kill removes the whole tree.
  EXPECT_FALSE(tree.Delete());  // not empty
  EXPECT_TRUE(tree.Kill());
  EXPECT_FALSE(tree.Exists());
  EXPECT_EQ(ReadFile(outside.GetFull()), "keep");
  EXPECT_TRUE(tree.Kill());  // nothing left is success
}

TEST_F(DirEntryTest, MoveAcrossFileSystems) {
  struct stat a {}, b {};
  const DirEntry shm("/dev/shm");
  // The test needs two devices, because a rename cannot cross file systems and the content has to
  // be copied. On one device a plain rename would pass without testing that.
  if (stat("/dev/shm", &a) != 0 || stat(dir_.GetFull().GetBuffer(), &b) != 0 || a.st_dev == b.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system";
  const DirEntry src = shm.TempName();
  const DirEntry dst = dir_ + DirEntry("moved.bin");
  WriteFile(src.GetFull(), std::string(100000, 'z'));
  ASSERT_TRUE(src.MoveTo(dst));
  EXPECT_FALSE(src.Exists());
  EXPECT_EQ(ReadFile(dst.GetFull()), std::string(100000, 'z'));
}
