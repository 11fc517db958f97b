/*
 * Checks KtFileStream on real files: which open modes create, empty or keep a file, how typed and
 * raw writes read back, and which error a failed open or write leaves. File contents are inspected
 * only after a Flush, a Close or the end of the writing stream, which is why several streams live
 * in inner scopes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "scratchdir.h"
#include "tools/direntry.h"
#include "tools/filestream.h"

namespace {

std::string ReadFile(const String& path) {
  std::ifstream in(path.GetBuffer(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const String& path, const char* text) { std::ofstream(path.GetBuffer(), std::ios::binary) << text; }

class KtFileStreamTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    path_ = PathOf("f.bin");
  }
  String path_;
};

}  // namespace

TEST_F(KtFileStreamTest, WriteTruncateThenReadBack) {
  {
    KtFileStream w(path_, ktstream::kWriteTrunc);  // mode 10 creates the file
    ASSERT_TRUE(w.IsOpen());
    EXPECT_TRUE(w.IsWritable());
    w << uint32_t{0x01020304u} << 2.25;
    w.Write("tail", 4);
  }  // every byte is in the file once the stream is gone
  // 4 bytes of uint32_t, 8 of double and 4 of raw text make 16, so nothing is stored between the
  // values.
  EXPECT_EQ(ReadFile(path_).size(), 16u);
  KtFileStream r(path_, ktstream::kRead);  // mode 1
  ASSERT_TRUE(r.IsOpen());
  EXPECT_FALSE(r.IsWritable());
  // Seek returns the new position, so seeking to the end yields the file size; the position must
  // then go back to 0 before reading.
  EXPECT_EQ(r.Seek(ktstream::kSeekToEnd), 16u);
  r.Seek(0);
  uint32_t u = 0;
  double d = 0;
  char tail[4] = {};
  r >> u >> d;
  r.Read(tail, 4);
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_EQ(d, 2.25);
  EXPECT_EQ(std::string(tail, 4), "tail");
  EXPECT_TRUE(r.good());
  // Writing to a stream opened for reading records an error, so good() has to be checked before
  // this line.
  r << uint8_t{1};
  EXPECT_EQ(r.GetError(), ktlb::kErrReadOnly);

  KtFileStream again(path_, ktstream::kWriteTrunc);  // mode 10 empties it
  again.Close();
  EXPECT_EQ(ReadFile(path_).size(), 0u);
}

TEST_F(KtFileStreamTest, WriteKeepsBytesAndReadWriteNeedsAnExistingFile) {
  WriteFile(path_, "abcdef");
  {
    KtFileStream w(path_, ktstream::kWrite);
    w.Seek(2);
    w.Write("XY", 2);
    w.Flush();
    // The two bytes replace offsets 2 and 3 and the rest stays, turning abcdef into abXYef.
    EXPECT_EQ(ReadFile(path_), "abXYef");
  }
  {
    KtFileStream rw(path_, ktstream::kReadWrite);  // mode 3
    ASSERT_TRUE(rw.IsOpen());
    char c = 0;
    rw.Seek(3);
    rw >> c;
    EXPECT_EQ(c, 'Y');
    // Reading and writing share one position: the read at 3 moved it to 4, so Z replaces the e.
    rw << 'Z';
  }
  EXPECT_EQ(ReadFile(path_), "abXYZf");
  const String missing = PathOf("missing");
  KtFileStream none(missing, ktstream::kReadWrite);
  EXPECT_FALSE(none.IsOpen());
  EXPECT_FALSE(DirEntry(missing).Exists());  // mode 3 creates nothing
}

TEST_F(KtFileStreamTest, MissingFileReadsNothing) {
  KtFileStream r(PathOf("nope"), ktstream::kRead);
  EXPECT_FALSE(r.IsOpen());
  EXPECT_EQ(r.GetError(), ktlb::kErrNotFound);
  uint16_t v = 5;
  // A failed read sets its target to zero rather than leaving the old 5.
  r >> v;
  EXPECT_EQ(v, 0);
  std::string line;
  EXPECT_FALSE(r.ReadLine(line));
  KtFileStream d(dir_.GetFull(), ktstream::kRead);  // a directory is no file
  EXPECT_FALSE(d.IsOpen());
  // The explicit length 3 keeps the zero byte; cut at that byte, the name would be that of another
  // file, a.
  KtFileStream nul(String("a\0b", 3), ktstream::kWriteTrunc);  // never another file's name
  EXPECT_FALSE(nul.IsOpen());
  EXPECT_EQ(nul.GetError(), ktlb::kErrInvalidArg);
}

TEST_F(KtFileStreamTest, ReadWriteFallsBackToReadingAReadOnlyFile) {
  // Root passes permission checks, so mode 0444 would not force the fallback.
  if (geteuid() == 0) GTEST_SKIP() << "root may write every file";
  WriteFile(path_, "template");
  ASSERT_EQ(chmod(path_.GetBuffer(), 0444), 0);
  KtFileStream f(path_, ktstream::kReadWrite);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_FALSE(f.IsWritable());
  String line;
  EXPECT_TRUE(f.ReadLine(line));
  EXPECT_TRUE(line.Equals("template"));
}
