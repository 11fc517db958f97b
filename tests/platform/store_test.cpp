// The structured store: round trips, enumeration, removal, modes, names,
// opening and process exclusion.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "hpf/storefile.h"
#include "store_test_support.h"

using namespace storetest;
using kbu::OUString;

namespace {

// Each test starts with an open, empty store from StoreFixture: root_ is its root directory, file_
// the store object, path_ the file inside tmp_. Tests that look at the file itself or open it a
// second time must first give up root_ and file_, since either one keeps it open.
class StoreTest : public StoreFixture {
 protected:
  // Opens the directory or makes it when it is missing. A failure is recorded with EXPECT because
  // ASSERT cannot be used in a function that returns a value; the caller then gets an empty
  // reference.
  HpfStoreDirectoryRef mkdir(HpfStoreDirectory& parent, const char* name) {
    HpfStoreDirectoryRef d;
    EXPECT_EQ(parent.createDirectory(d, OUString(), U(name), hpf::kModeReadWrite), ktlb::kOk);
    return d;
  }
};

TEST_F(StoreTest, TreeOfDirectoriesAndStreamsSurvivesReopening) {
  // The sizes cover different storage cases: "big" is 1048576 bytes and spans many pages, while
  // "empty" must come back as an existing stream of no bytes and not as "not found".
  std::map<std::string, std::string> rootStreams = {
      {"Options", pattern(700, 1)}, {"empty", ""}, {"big", pattern(1 << 20, 2)}};
  for (const auto& [n, b] : rootStreams) ASSERT_EQ(writeStream(*root_, U(n), b), ktlb::kOk);
  auto res = mkdir(*root_, "Resources");
  auto ext = mkdir(*res, "ExtendedFormatInfo");
  ASSERT_EQ(writeStream(*res, U("5"), pattern(100, 5)), ktlb::kOk);
  // The length 4 is passed because the value contains NUL bytes; built from the bare literal the
  // string would end after its first byte.
  ASSERT_EQ(writeStream(*ext, U("metadata"), std::string("\x06\0\0\0", 4)), ktlb::kOk);
  // Were one of them still held across the reopen, the file would stay locked and the new
  // initialize would answer kErrLocked, as OneOpenerAtATime shows.
  res.clear();  // every reference keeps the file open
  ext.clear();

  reopen();
  for (const auto& [n, b] : rootStreams) {
    std::string got;
    ASSERT_EQ(readStream(*root_, U(n), &got), ktlb::kOk) << n;
    EXPECT_EQ(got, b) << n;
  }
  HpfStoreDirectoryRef r2, e2;
  // Read mode does not create a missing directory, so success here proves that the directory
  // itself was stored.
  ASSERT_EQ(root_->createDirectory(r2, OUString(), U("Resources"), hpf::kModeRead), ktlb::kOk);
  ASSERT_EQ(r2->createDirectory(e2, OUString(), U("ExtendedFormatInfo"), hpf::kModeRead),
            ktlb::kOk);
  std::string got;
  ASSERT_EQ(readStream(*r2, U("5"), &got), ktlb::kOk);
  EXPECT_EQ(got, pattern(100, 5));
  ASSERT_EQ(readStream(*e2, U("metadata"), &got), ktlb::kOk);
  EXPECT_EQ(got, std::string("\x06\0\0\0", 4));
  // The same through a path.
  ASSERT_EQ(readStream(*root_, U("x"), &got), ktlb::kErrNotFound);
  KtLockBytesRef lb;
  // The path is relative to the directory it is called on, its parts are separated by single
  // slashes, and the stream's own name is passed separately.
  ASSERT_EQ(root_->createLockBytes(lb, U("Resources/ExtendedFormatInfo"), U("metadata"),
                                   hpf::kModeRead),
            ktlb::kOk);

  // Entries come in byte order of their names, so "5" (0x35) precedes "E" (0x45). The second
  // member is true for a directory.
  auto entries = listEntries(*r2);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], std::make_pair(std::string("5"), false));
  EXPECT_EQ(entries[1], std::make_pair(std::string("ExtendedFormatInfo"), true));
}

TEST_F(StoreTest, FileHasRequestedPageSizeAndWriteAheadLog) {
  ASSERT_EQ(writeStream(*root_, U("a"), "x"), ktlb::kOk);
  // Both references must go before the raw file is read: closing the last connection moves the
  // log's contents into the main file and deletes the log.
  root_.clear();
  file_.clear();
  std::string header = readFile(path_).substr(0, 100);
  ASSERT_EQ(header.substr(0, 16), std::string("SQLite format 3\0", 16));
  // The page size is stored high byte first: bytes 4 and 0 give (4 << 8) | 0 = 1024. The casts
  // keep a byte above 127 from being sign-extended.
  EXPECT_EQ((uint8_t(header[16]) << 8) | uint8_t(header[17]), 1024);
  EXPECT_EQ(header[18], 2);  // WAL
  EXPECT_EQ(header[19], 2);
  // A clean close leaves no log behind.
  EXPECT_EQ(tmp_.files(), std::vector<std::string>{"store.db"});
}

TEST_F(StoreTest, WalkVisitsEveryEntryOnceInCodePointOrder) {
  // Names across several fetch batches, streams and directories mixed.
  std::set<std::string> expected;
  // Multiples of 7 from 0 to 693 become directories, so the walk has 100 directories among 600
  // numbered streams.
  for (int i = 0; i < 700; ++i) {
    std::string n = std::to_string(i);
    if (i % 7 == 0) mkdir(*root_, n.c_str());
    else ASSERT_EQ(writeStream(*root_, U(n), n), ktlb::kOk);
    expected.insert(n);
  }
  for (const char* n : {"", "metadata", "a/b", "\xC3\x84", "\xEF\xBD\x81",  // U+FF41
                        "\xF0\x9F\x98\x80"}) {                               // U+1F600
    ASSERT_EQ(writeStream(*root_, U(n), "x"), ktlb::kOk);
    expected.insert(n);
  }
  auto entries = listEntries(*root_);
  std::vector<std::string> names;
  for (auto& [n, dir] : entries) {
    names.push_back(n);
    // Works out from the name alone whether the entry was made as a directory. The order of the
    // tests matters: the length and first-digit checks come before std::stoi, which would throw on
    // names such as "metadata" or "a/b", and the empty name is ruled out before n[0] is read.
    EXPECT_EQ(dir, n.size() <= 3 && !n.empty() && n[0] >= '0' && n[0] <= '9' &&
                       std::stoi(n) % 7 == 0)
        << n;
  }
  // UTF-8 byte order is code point order: U+FF41 sorts before U+1F600 (in
  // UTF-16 code units it would sort after).
  std::vector<std::string> sorted(expected.begin(), expected.end());
  // Comparing the whole lists catches a missing, repeated or misplaced entry at once. std::set
  // orders strings by unsigned bytes, which is the order the store has to deliver.
  EXPECT_EQ(names, sorted);
}

// The walk must deliver each of the 600 original streams exactly once, although every step
// rewrites the current stream and adds and removes others.
TEST_F(StoreTest, WalkSurvivesChangesDuringIt) {
  for (int i = 0; i < 600; ++i)
    ASSERT_EQ(writeStream(*root_, U("s" + std::to_string(i + 1000)), "x"), ktlb::kOk);
  std::map<std::string, int> seen;
  HpfStoreIterator it;
  int step = 0;
  ASSERT_EQ(root_->begin(it), ktlb::kOk);
  for (; it.isValid(); root_->next(it)) {
    ++seen[it.getName().toUtf8()];
    // Rewrite existing streams, add and remove others while walking.
    ASSERT_EQ(writeStream(*root_, it.getName(), "rewritten"), ktlb::kOk);
    // The "t" names sort after all "s" names, so they appear ahead of the walk, which may go on to
    // visit some. It still ends: from step 1000 on the new name, t1000, sorts before t999 and so
    // lies behind a walk that has got that far.
    ASSERT_EQ(writeStream(*root_, U("t" + std::to_string(step)), "new"), ktlb::kOk);
    if (step > 0) root_->remove(OUString(), U("t" + std::to_string(step - 1)));
    ++step;
  }
  // Looking up a name that was not visited inserts a count of 0, so a skipped stream fails here
  // just as a repeated one does. The next loop also covers the "t" names, which may be missed but
  // not seen twice.
  for (int i = 0; i < 600; ++i) EXPECT_EQ(seen["s" + std::to_string(i + 1000)], 1) << i;
  for (auto& [n, c] : seen) EXPECT_EQ(c, 1) << n;
}

TEST_F(StoreTest, WriteReplacesContentsWholeWithoutStaleTail) {
  ASSERT_EQ(writeStream(*root_, U("r"), pattern(10000, 1)), ktlb::kOk);
  ASSERT_EQ(writeStream(*root_, U("r"), "short"), ktlb::kOk);
  std::string got;
  ASSERT_EQ(readStream(*root_, U("r"), &got), ktlb::kOk);
  EXPECT_EQ(got, "short");
  // The second read after reopening shows that the short contents are what the file holds, not
  // just what the open store answers.
  reopen();
  ASSERT_EQ(readStream(*root_, U("r"), &got), ktlb::kOk);
  EXPECT_EQ(got, "short");
}

TEST_F(StoreTest, WriteHandleContract) {
  ASSERT_EQ(writeStream(*root_, U("keep"), "old bytes"), ktlb::kOk);
  KtLockBytesRef reader;
  // Opened before any of the writes below and used again at the end: a read handle keeps the bytes
  // the stream had when it was opened.
  ASSERT_EQ(root_->createLockBytes(reader, OUString(), U("keep"), hpf::kModeRead), ktlb::kOk);
  {
    // Opened for writing but never written: the stream stays as it was.
    KtLockBytesRef w;
    ASSERT_EQ(root_->createLockBytes(w, OUString(), U("keep"), hpf::kModeWrite), ktlb::kOk);
    // Starts at 1 so that the check fails if Stat leaves the variable untouched.
    uint64_t size = 1;
    w->Stat(&size);
    EXPECT_EQ(size, 0u);  // a write handle presents only what it wrote
  }
  std::string got;
  ASSERT_EQ(readStream(*root_, U("keep"), &got), ktlb::kOk);
  EXPECT_EQ(got, "old bytes");
  {
    // A new stream exists once its handle goes, even when nothing was written.
    KtLockBytesRef w;
    ASSERT_EQ(root_->createLockBytes(w, OUString(), U("fresh"), hpf::kModeWrite), ktlb::kOk);
    // Opening for writing does not create the entry yet; the stream appears when w is released at
    // the end of this block.
    EXPECT_EQ(readStream(*root_, U("fresh"), &got), ktlb::kErrNotFound);
  }
  ASSERT_EQ(readStream(*root_, U("fresh"), &got), ktlb::kOk);
  EXPECT_EQ(got, "");
  {
    // Writes are invisible until flushed; flushing twice keeps writing on.
    KtLockBytesRef w;
    ASSERT_EQ(root_->createLockBytes(w, OUString(), U("keep"), hpf::kModeReadWrite), ktlb::kOk);
    size_t n = 0;
    ASSERT_EQ(w->WriteAt(0, "abc", 3, &n), ktlb::kOk);
    ASSERT_EQ(readStream(*root_, U("keep"), &got), ktlb::kOk);
    EXPECT_EQ(got, "old bytes");
    ASSERT_EQ(w->Flush(), ktlb::kOk);
    ASSERT_EQ(readStream(*root_, U("keep"), &got), ktlb::kOk);
    // The result is "abc" and not "abc bytes": a read-write handle also starts empty, and a flush
    // replaces the whole stream.
    EXPECT_EQ(got, "abc");
    // Offset 5 is past the 3 bytes written so far, so bytes 3 and 4 are filled with zeros and the
    // length becomes 7. The read below asks for 8 bytes and gets those 7 without an error.
    ASSERT_EQ(w->WriteAt(5, "xy", 2, &n), ktlb::kOk);  // a gap reads as zeros
    char buf[8] = {};
    size_t read = 0;
    ASSERT_EQ(w->ReadAt(0, buf, sizeof buf, &read), ktlb::kOk);
    EXPECT_EQ(std::string(buf, read), std::string("abc\0\0xy", 7));
    // Cuts the 7 bytes to 6, which drops the "y". No Flush follows, so the new contents reach the
    // store through the release of w.
    ASSERT_EQ(w->SetSize(6), ktlb::kOk);
  }  // the release stores the rest
  ASSERT_EQ(readStream(*root_, U("keep"), &got), ktlb::kOk);
  EXPECT_EQ(got, std::string("abc\0\0x", 6));
  // The reader opened at the start still holds its snapshot.
  char buf[16];
  size_t read = 0;
  // Offset 4 in "old bytes" leaves 5 bytes, fewer than the 16 asked for. Reading wholly past the
  // end, as at offset 100 below, is also kOk, with a count of 0.
  ASSERT_EQ(reader->ReadAt(4, buf, sizeof buf, &read), ktlb::kOk);
  EXPECT_EQ(std::string(buf, read), "bytes");
  ASSERT_EQ(reader->ReadAt(100, buf, sizeof buf, &read), ktlb::kOk);
  EXPECT_EQ(read, 0u);
  // A refused write must set the count to 0; starting at 9 makes an untouched count visible.
  size_t written = 9;
  EXPECT_EQ(reader->WriteAt(0, "z", 1, &written), ktlb::kErrReadOnly);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(reader->SetSize(0), ktlb::kErrReadOnly);
}

TEST_F(StoreTest, ModesKindsAndPaths) {
  auto dir = mkdir(*root_, "dir");
  ASSERT_EQ(writeStream(*root_, U("stream"), "s"), ktlb::kOk);
  ASSERT_EQ(writeStream(*dir, U("inner"), "i"), ktlb::kOk);
  // The rows run in order on one tree, and those that create something use names no other row
  // needs. Modes are 1 for read, 2 for write and 3 for both; 0 and 4 are refused. A stream in the
  // middle of a path counts as not found, while a stream opened as a directory, or the reverse, is
  // an invalid argument.
  struct Case {
    const char* what;
    bool directory;  // createDirectory, else createLockBytes
    const char* path;
    const char* name;
    uint16_t mode;
    KtErrCode want;
  } cases[] = {
      {"missing stream, read", false, "", "nope", 1, ktlb::kErrNotFound},
      {"missing stream, write creates", false, "", "new", 2, ktlb::kOk},
      {"existing stream, read", false, "", "stream", 1, ktlb::kOk},
      {"existing stream, read-write", false, "", "stream", 3, ktlb::kOk},
      {"directory as stream, read", false, "", "dir", 1, ktlb::kErrInvalidArg},
      {"directory as stream, write", false, "", "dir", 2, ktlb::kErrInvalidArg},
      {"stream as directory", true, "", "stream", 3, ktlb::kErrInvalidArg},
      {"missing directory, read", true, "", "nodir", 1, ktlb::kErrNotFound},
      {"missing directory, create", true, "", "newdir", 3, ktlb::kOk},
      {"existing directory, read", true, "", "dir", 1, ktlb::kOk},
      {"mode 0", false, "", "stream", 0, ktlb::kErrInvalidArg},
      {"mode 4", true, "", "dir", 4, ktlb::kErrInvalidArg},
      {"through a path", false, "dir", "inner", 1, ktlb::kOk},
      {"path to a missing directory", false, "nodir", "inner", 1, ktlb::kErrNotFound},
      {"path through a stream", false, "stream", "inner", 1, ktlb::kErrNotFound},
      {"path with an empty part", false, "dir//", "inner", 1, ktlb::kErrInvalidArg},
      {"path with a leading slash", false, "/dir", "inner", 1, ktlb::kErrInvalidArg},
      {"path with a trailing slash", false, "dir/", "inner", 1, ktlb::kErrInvalidArg},
  };
  for (const auto& c : cases) {
    if (c.directory) {
      HpfStoreDirectoryRef d;
      EXPECT_EQ(root_->createDirectory(d, U(c.path), U(c.name), c.mode), c.want) << c.what;
      // The reference is set exactly when the call succeeds, so a caller may test either one.
      EXPECT_EQ(d.is(), c.want == ktlb::kOk) << c.what;
    } else {
      KtLockBytesRef lb;
      EXPECT_EQ(root_->createLockBytes(lb, U(c.path), U(c.name), c.mode), c.want) << c.what;
      EXPECT_EQ(lb.is(), c.want == ktlb::kOk) << c.what;
    }
  }
}

TEST_F(StoreTest, NamesAreTextNeverFilePaths) {
  const char* names[] = {"../../escape", "/etc/passwd", "a/b", "..", ".", "con", "x\\y"};
  for (const char* n : names) {
    ASSERT_EQ(writeStream(*root_, U(n), n), ktlb::kOk) << n;
    HpfStoreDirectoryRef d;
    // The "d" in front is needed because streams and directories share one set of names: n already
    // names a stream, and opening that as a directory would answer kErrInvalidArg.
    ASSERT_EQ(root_->createDirectory(d, OUString(), U(std::string("d") + n), 3), ktlb::kOk) << n;
  }
  // An embedded NUL is part of the name.
  const char16_t withNul[] = {u'a', 0, u'b'};
  ASSERT_EQ(writeStream(*root_, OUString(withNul, 3), "nul"), ktlb::kOk);
  std::string got;
  ASSERT_EQ(readStream(*root_, OUString(withNul, 3), &got), ktlb::kOk);
  EXPECT_EQ(got, "nul");
  // Had the name been cut at its NUL, this would find the stream written above.
  EXPECT_EQ(readStream(*root_, U("a"), &got), ktlb::kErrNotFound);
  for (const char* n : names) {
    ASSERT_EQ(readStream(*root_, U(n), &got), ktlb::kOk) << n;
    EXPECT_EQ(got, n);
  }
  // Everything lives inside the one store file (and its log while open).
  EXPECT_EQ(tmp_.files(), (std::vector<std::string>{"store.db", "store.db-shm", "store.db-wal"}));
  // A name with an unpaired surrogate has no lossless stored form.
  const char16_t lone[] = {u'a', 0xD800};
  KtLockBytesRef lb;
  // A lone surrogate cannot be written as valid UTF-8. It is refused both at the end of a name
  // and, through lone + 1 below, as the whole name; remove answers kErrInvalidArg too, not "not
  // found".
  EXPECT_EQ(root_->createLockBytes(lb, OUString(), OUString(lone, 2), 2), ktlb::kErrInvalidArg);
  HpfStoreDirectoryRef d;
  EXPECT_EQ(root_->createDirectory(d, OUString(), OUString(lone + 1, 1), 3), ktlb::kErrInvalidArg);
  EXPECT_EQ(root_->remove(OUString(), OUString(lone, 2)), ktlb::kErrInvalidArg);
}

TEST_F(StoreTest, RemovalOfStreamsAndWholeDirectories) {
  auto dir = mkdir(*root_, "Events");
  auto sub = mkdir(*dir, "sub");
  ASSERT_EQ(writeStream(*dir, U("5"), "five"), ktlb::kOk);
  ASSERT_EQ(writeStream(*sub, U("deep"), "deep"), ktlb::kOk);
  ASSERT_EQ(writeStream(*root_, U("Options"), "o"), ktlb::kOk);
  KtLockBytesRef snapshot;
  // Opened before the removal: the snapshot has to stay readable after its stream is gone.
  ASSERT_EQ(dir->createLockBytes(snapshot, OUString(), U("5"), 1), ktlb::kOk);

  ASSERT_EQ(dir->remove(OUString(), U("5")), ktlb::kOk);
  std::string got;
  EXPECT_EQ(readStream(*dir, U("5"), &got), ktlb::kErrNotFound);
  EXPECT_EQ(dir->remove(OUString(), U("5")), ktlb::kErrNotFound);
  char buf[8];
  size_t read = 0;
  ASSERT_EQ(snapshot->ReadAt(0, buf, sizeof buf, &read), ktlb::kOk);
  EXPECT_EQ(std::string(buf, read), "five");

  // The directory is not empty: "sub" and the stream "deep" go with it in one call.
  ASSERT_EQ(root_->remove(OUString(), U("Events")), ktlb::kOk);
  EXPECT_EQ(listEntries(*root_), (std::vector<std::pair<std::string, bool>>{{"Options", false}}));
  // Handles to removed directories answer "not found", also after a
  // directory of the same name is made again.
  auto again = mkdir(*root_, "Events");
  ASSERT_EQ(writeStream(*again, U("7"), "seven"), ktlb::kOk);
  KtLockBytesRef lb;
  // "7" does exist in the new "Events", but dir belongs to the removed directory and not to its
  // name, so it must not reach the new one's streams.
  EXPECT_EQ(dir->createLockBytes(lb, OUString(), U("7"), 1), ktlb::kErrNotFound);
  EXPECT_EQ(dir->createLockBytes(lb, OUString(), U("x"), 2), ktlb::kErrNotFound);
  EXPECT_EQ(sub->createLockBytes(lb, OUString(), U("deep"), 1), ktlb::kErrNotFound);
  HpfStoreDirectoryRef d;
  EXPECT_EQ(dir->createDirectory(d, OUString(), U("y"), 3), ktlb::kErrNotFound);
  HpfStoreIterator it;
  EXPECT_EQ(dir->begin(it), ktlb::kErrNotFound);
  EXPECT_FALSE(it.isValid());

  // Handles to removed directories are still references to the store, so all of them have to go
  // before the file can be opened again.
  for (auto* r : {&dir, &sub, &again}) r->clear();
  snapshot.clear();
  reopen();
  EXPECT_EQ(listEntries(*root_),
            (std::vector<std::pair<std::string, bool>>{{"Events", true}, {"Options", false}}));
}

TEST_F(StoreTest, WriteHandleOfARemovedDirectoryFailsToFlush) {
  auto dir = mkdir(*root_, "d");
  KtLockBytesRef lb;
  ASSERT_EQ(dir->createLockBytes(lb, OUString(), U("s"), 2), ktlb::kOk);
  size_t n;
  ASSERT_EQ(lb->WriteAt(0, "x", 1, &n), ktlb::kOk);
  ASSERT_EQ(root_->remove(OUString(), U("d")), ktlb::kOk);
  // The write above succeeded because it stayed in the handle; the missing directory shows when
  // the bytes are to be stored. Flush must report it and not bring the directory back.
  EXPECT_EQ(lb->Flush(), ktlb::kErrNotFound);
}

TEST_F(StoreTest, ReadOnlyStore) {
  ASSERT_EQ(writeStream(*root_, U("s"), "bytes"), ktlb::kOk);
  mkdir(*root_, "d");
  reopen(hpf::kModeRead);
  std::string got;
  ASSERT_EQ(readStream(*root_, U("s"), &got), ktlb::kOk);
  EXPECT_EQ(got, "bytes");
  HpfStoreDirectoryRef d;
  // Mode 3 on an existing directory has nothing to write, so a read-only store allows it; creating
  // the missing "e" is refused.
  EXPECT_EQ(root_->createDirectory(d, OUString(), U("d"), 3), ktlb::kOk);
  EXPECT_EQ(root_->createDirectory(d, OUString(), U("e"), 3), ktlb::kErrReadOnly);
  EXPECT_EQ(writeStream(*root_, U("s"), "new"), ktlb::kErrReadOnly);
  EXPECT_EQ(root_->remove(OUString(), U("s")), ktlb::kErrReadOnly);
}

TEST_F(StoreTest, InitializeArguments) {
  HpfStoreFile f;
  EXPECT_EQ(f.initialize(tmp_.file("other"), 0, 1024), ktlb::kErrInvalidArg);
  EXPECT_EQ(f.initialize(tmp_.file("other"), 4, 1024), ktlb::kErrInvalidArg);
  // 1000 is not a power of two, and 256 is below SQLite's smallest page size of 512.
  EXPECT_EQ(f.initialize(tmp_.file("other"), 3, 1000), ktlb::kErrInvalidArg);
  EXPECT_EQ(f.initialize(tmp_.file("other"), 3, 256), ktlb::kErrInvalidArg);
  EXPECT_EQ(f.initialize(tmp_.file("missing"), 1, 1024), ktlb::kErrNotFound);
  // A missing parent directory answers kErrReadOnly, since the file cannot be created there;
  // kErrNotFound is the answer to reading a missing file.
  EXPECT_EQ(f.initialize(tmp_.file("no/such/dir"), 3, 1024), ktlb::kErrReadOnly);
  EXPECT_FALSE(f.isInitialized());
  EXPECT_FALSE(f.getRootDirectory().is());
  ASSERT_EQ(f.initialize(tmp_.file("other"), 3, 4096), ktlb::kOk);
  // An object that is already open refuses a second initialize as a wrong call, not as kErrLocked;
  // it can be used again after close.
  EXPECT_EQ(f.initialize(tmp_.file("other"), 3, 4096), ktlb::kErrInvalidArg);
  f.close();
  // An existing file keeps its page size.
  ASSERT_EQ(f.initialize(tmp_.file("other"), 3, 1024), ktlb::kOk);
  f.close();
  std::string header = readFile(tmp_.file("other"));
  // Bytes 16 and 0 give (16 << 8) | 0 = 4096, the size from the first opening and not the 1024
  // asked for later.
  EXPECT_EQ((uint8_t(header[16]) << 8) | uint8_t(header[17]), 4096);
}

TEST_F(StoreTest, NewerFormatIsRefusedNotRebuilt) {
  root_.clear();
  file_.clear();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // user_version is a number in the database header, so the tables stay as they were and the
  // version alone causes the refusal. The answer must differ from kErrRebuild, which would have
  // the caller rebuild a sound file.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=2", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  HpfStoreFile f;
  EXPECT_EQ(f.initialize(path_, 3, 1024), ktlb::kErrUnsupported);
}

TEST_F(StoreTest, OneOpenerAtATime) {
  HpfStoreFile second;
  EXPECT_EQ(second.initialize(path_, 3, 1024), ktlb::kErrLocked);
  // A reader is refused as well while a writer has the file open.
  EXPECT_EQ(second.initialize(path_, 1, 1024), ktlb::kErrLocked);
  EXPECT_STREQ(KtErrorText(ktlb::kErrLocked), "in use by another process or writer");

  // Another process gets the same answer and leaves the store intact.
  ASSERT_EQ(writeStream(*root_, U("s"), "mine"), ktlb::kOk);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HpfStoreFile f;
    // An exit status carries 8 bits, so this way of answering suits only codes below 256. _exit
    // also ends the child without running destructors on the store objects it inherited from the
    // parent.
    _exit(static_cast<int>(f.initialize(path_, 3, 1024)));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ktlb::kErrLocked));
  std::string got;
  ASSERT_EQ(readStream(*root_, U("s"), &got), ktlb::kOk);
  EXPECT_EQ(got, "mine");

  // A directory keeps the file open after the file object is gone.
  file_.clear();
  EXPECT_EQ(second.initialize(path_, 3, 1024), ktlb::kErrLocked);
  ASSERT_EQ(writeStream(*root_, U("t"), "still open"), ktlb::kOk);
  root_.clear();
  // root_ was the last reference, so releasing it closed the file and freed it for the next
  // opener.
  EXPECT_EQ(second.initialize(path_, 3, 1024), ktlb::kOk);
}

// A child forked before the store was opened knows nothing of it in memory:
// only the lock on the file can refuse it.
TEST(StoreProcessTest, AnotherProcessIsRefusedByTheLockOnTheFile) {
  // The child is forked first and then waits. For each letter the parent sends through go, it
  // makes one attempt and returns the result code through answer, so the parent decides that all
  // three attempts happen while it holds the store.
  TempDir tmp;
  const std::string path = tmp.file("store.db");
  int go[2], answer[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(answer), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    char c;
    KtErrCode got[3] = {1, 1, 1};
    for (KtErrCode& rc : got) {
      if (read(go[0], &c, 1) != 1) _exit(1);
      if (c == 'w') {
        // The object lives for this branch only, so one attempt leaves nothing open that could
        // affect the next.
        HpfStoreFile f;
        rc = f.initialize(path, 3, 1024);
      } else if (c == 'r') {
        HpfStoreFile f;
        rc = f.initialize(path, 1, 1024);
      } else {
        rc = HpfStoreFile::rebuildInPlace(path);
      }
      // The code is sent as raw bytes and arrives in full, which an exit status could not do.
      if (write(answer[1], &rc, sizeof rc) != sizeof rc) _exit(1);
    }
    _exit(0);
  }
  // Blocks until the child has answered, so an attempt is over before the parent goes on.
  auto ask = [&](char what) {
    KtErrCode rc = 0;
    EXPECT_EQ(write(go[1], &what, 1), 1);
    EXPECT_EQ(read(answer[0], &rc, sizeof rc), static_cast<ssize_t>(sizeof rc));
    return rc;
  };
  {
    // f has to outlive the three requests; the lock being tested is held by this object.
    HpfStoreFile f;
    ASSERT_EQ(f.initialize(path, 3, 1024), ktlb::kOk);
    ASSERT_EQ(writeStream(*f.getRootDirectory(), U("s"), "mine"), ktlb::kOk);
    EXPECT_EQ(ask('w'), ktlb::kErrLocked);
    EXPECT_EQ(ask('r'), ktlb::kErrLocked);
    EXPECT_EQ(ask('b'), ktlb::kErrLocked);
    std::string got;
    ASSERT_EQ(readStream(*f.getRootDirectory(), U("s"), &got), ktlb::kOk);
    EXPECT_EQ(got, "mine");
  }
  int status = 0;
  // The child leaves its loop after the third answer, so exactly three requests must have been
  // sent or this would wait on.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {go[0], go[1], answer[0], answer[1]}) close(fd);
  std::vector<std::string> files = tmp.files();
  // Looked at after the child has ended, when a rebuild can no longer be adding or removing files.
  EXPECT_TRUE(std::none_of(files.begin(), files.end(), [](const std::string& f) {
    return f.find(".damaged-") != std::string::npos || f.find(".rebuild") != std::string::npos;
  })) << "the refused rebuild left files behind";
}

TEST_F(StoreTest, TwoReadOnlyOpenersShareTheFile) {
  reopen(hpf::kModeRead);
  HpfStoreFile second;
  EXPECT_EQ(second.initialize(path_, 1, 1024), ktlb::kOk);
  HpfStoreFile writer;
  // Readers can share the file with each other, but a writer needs it alone and is refused while
  // they have it open.
  EXPECT_EQ(writer.initialize(path_, 3, 1024), ktlb::kErrLocked);
}

}  // namespace
