/*
 * Drives KtStream over in-memory containers and compares the stored bytes and the values read back
 * with fixed expectations. The small helpers write one fixed sequence of typed values, read it
 * back in the same order and copy out the raw container, so several tests can share one expected
 * byte image. Many cases repeat at different buffer sizes, because buffering may change when bytes
 * reach the container but not which bytes they are. The rest pins down the error state, keyed
 * scrambling, seeking, container ownership, line splitting and length-prefixed strings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tools/memlockbytes.h"
#include "tools/memstream.h"
#include "tools/stream.h"
#include "tools/string.h"

namespace {

// Callers do not flush first, so GetData and GetSize have to account for bytes that are still in
// the stream's buffer.
std::vector<uint8_t> Bytes(KtMemoryStream& s) {
  const uint8_t* p = static_cast<const uint8_t*>(s.GetData());
  return std::vector<uint8_t>(p, p + s.GetSize());
}

void WriteAll(KtStream& s) {
  // The braced types pick the overload and so the stored width: 1+1+1+2+2+4+4+8 = 23 bytes.
  s << uint8_t{0x12} << int8_t{-2} << 'x' << uint16_t{0x3456} << int16_t{-2} << uint32_t{0x789ABCDEu}
    << int32_t{-3} << 1.5;
}

void ExpectAll(KtStream& s) {
  uint8_t u8 = 0;
  int8_t i8 = 0;
  char c = 0;
  uint16_t u16 = 0;
  int16_t i16 = 0;
  uint32_t u32 = 0;
  int32_t i32 = 0;
  double d = 0;
  // The stream stores no type tags, so the order and widths here must match WriteAll exactly; one
  // wrong type shifts everything after it.
  s >> u8 >> i8 >> c >> u16 >> i16 >> u32 >> i32 >> d;
  EXPECT_EQ(u8, 0x12);
  EXPECT_EQ(i8, -2);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(u16, 0x3456);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(u32, 0x789ABCDEu);
  EXPECT_EQ(i32, -3);
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(s.good());
}

// The image of WriteAll, low byte first: 0x3456 becomes 56 34, -2 as int16_t becomes FE FF, and
// the double 1.5 (0x3FF8000000000000) ends in F8 3F. Changing WriteAll means changing this table
// and the offset 7 used for random access below.
const std::vector<uint8_t> kAllBytes = {0x12, 0xFE, 'x',  0x56, 0x34, 0xFE, 0xFF, 0xDE, 0xBC, 0x9A, 0x78, 0xFD,
                                        0xFF, 0xFF, 0xFF, 0,    0,    0,    0,    0,    0,    0xF8, 0x3F};

}  // namespace

TEST(KtStream, NumbersAreLittleEndianAndRoundTripAtEveryBufferSize) {
  // Sizes 1 and 3 are smaller than the wider values, so a number cannot fit in the buffer whole;
  // 64 and 1024 hold all 23 bytes at once.
  for (uint16_t size : {0, 1, 3, 64, 1024}) {
    SCOPED_TRACE(size);
    KtMemoryStream s;
    s.SetBufferSize(size);
    WriteAll(s);
    EXPECT_EQ(s.Tell(), kAllBytes.size());
    EXPECT_EQ(Bytes(s), kAllBytes);
    s.Seek(0);
    ExpectAll(s);
  }
}

TEST(KtStream, ReadsPastTheEndGiveZeroAndSetTheErrorState) {
  const uint8_t three[] = {1, 2, 3};
  KtMemoryStream s(three, sizeof three, ktstream::kRead);
  // Starting from a nonzero value shows that the failed read really stores zero instead of leaving
  // the variable alone.
  uint32_t u32 = 99;
  s >> u32;
  EXPECT_EQ(u32, 0u);  // the whole value, not the three bytes found
  EXPECT_TRUE(s.IsEof());
  EXPECT_EQ(s.GetError(), ktlb::kErrEndOfData);
  // Seeking clears the end-of-data flag but not the stored error code; those are two separate
  // states.
  s.Seek(1);
  EXPECT_FALSE(s.IsEof());
  EXPECT_EQ(s.GetError(), ktlb::kErrEndOfData);  // sticky until reset
  s.ResetError();
  uint8_t b[8] = {};
  // A raw Read, unlike the typed operators, delivers what it can: from position 1 of 3 bytes it
  // returns 2 and still reports the end.
  EXPECT_EQ(s.Read(b, sizeof b), 2u);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 3);
  EXPECT_TRUE(s.IsEof());
  double d = 7;
  int16_t i16 = 7;
  s >> d >> i16;
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(i16, 0);
  // A stream without a container reads nothing and refuses writes.
  KtStream none;
  uint16_t u16 = 5;
  none >> u16;
  EXPECT_EQ(u16, 0);
  // Clears whatever the read left behind, so the code checked next comes from the write.
  none.ResetError();
  none << uint16_t{1};
  EXPECT_EQ(none.GetError(), ktlb::kErrGeneral);
}

TEST(KtStream, ReadOnlyMemoryStreamRefusesWrites) {
  const uint8_t data[] = {9, 9};
  KtMemoryStream s(data, sizeof data, ktstream::kRead);
  EXPECT_FALSE(s.IsWritable());
  s << uint8_t{1};
  EXPECT_EQ(s.GetError(), ktlb::kErrReadOnly);
  EXPECT_EQ(data[0], 9);
  EXPECT_EQ(s.Seek(ktstream::kSeekToEnd), 2u);
}

TEST(KtStream, ScramblingIsKeyedExactlyReversibleAndKeepsTheByteCount) {
  // Written buffered, read back through a 64-byte buffer, as stored
  // properties are.
  std::vector<uint8_t> scrambled;
  {
    KtMemoryStream w;
    w.SetBufferSize(1024);
    // The reader below sets no version and still decodes the data, so the version must not
    // influence the scrambling.
    w.SetVersion(5690);
    w.SetKey("qwert");
    WriteAll(w);
    scrambled = Bytes(w);
  }
  ASSERT_EQ(scrambled.size(), kAllBytes.size());
  EXPECT_NE(scrambled, kAllBytes);
  {
    KtMemoryStream r(scrambled.data(), scrambled.size(), ktstream::kRead);
    r.SetBufferSize(64);
    r.SetKey("qwert");
    ExpectAll(r);
  }
  {
    KtMemoryStream wrong(scrambled.data(), scrambled.size(), ktstream::kRead);
    wrong.SetKey("qwerty");
    std::vector<uint8_t> got(scrambled.size());
    wrong.Read(got.data(), got.size());
    EXPECT_NE(got, kAllBytes);
  }
  // The same bytes whatever the buffer sizes and the order of the writes.
  for (uint16_t size : {0, 5, 7}) {
    KtMemoryStream w;
    w.SetBufferSize(size);
    w.SetKey("qwert");
    // Bytes 3 to 22 are written first and 0 to 2 afterwards. The result can match the sequential
    // run only if scrambling depends on a byte's position in the stream, not on the order of
    // writes or on buffer boundaries.
    w.Seek(3);
    w.Write(kAllBytes.data() + 3, kAllBytes.size() - 3);
    w.Seek(0);
    w.Write(kAllBytes.data(), 3);
    EXPECT_EQ(Bytes(w), scrambled) << size;
  }
  // Random access into scrambled data; different keys scramble differently.
  {
    KtMemoryStream r(scrambled.data(), scrambled.size(), ktstream::kRead);
    r.SetKey("qwert");
    // Offset 7 is where the uint32_t starts: 1+1+1+2+2 bytes come before it.
    r.Seek(7);
    uint32_t u32 = 0;
    r >> u32;
    EXPECT_EQ(u32, 0x789ABCDEu);
  }
  KtMemoryStream other;
  other.SetKey("asdfg");
  WriteAll(other);
  EXPECT_NE(Bytes(other), scrambled);
  // Every byte value survives at every position of a long run.
  std::vector<uint8_t> all(4096 + 300);
  // Since 7 is odd, i * 7 runs through all 256 byte values in each block of 256, and i / 256
  // shifts the pattern by one from block to block.
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7 + i / 256);
  KtMemoryStream big;
  big.SetKey("zzzzz");
  big.Write(all.data(), all.size());
  big.Seek(0);
  std::vector<uint8_t> back(all.size());
  EXPECT_EQ(big.Read(back.data(), back.size()), all.size());
  EXPECT_EQ(back, all);
}

TEST(KtStream, MemoryStreamGrowsInSteps) {
  KtMemoryStream s(512, 64);
  std::vector<uint8_t> block(513, 0xAB);
  s.Write(block.data(), 512);
  EXPECT_EQ(s.GetSize(), 512u);
  s << uint8_t{0xAB};
  EXPECT_EQ(s.GetSize(), 513u);
  EXPECT_EQ(Bytes(s), block);
  KtMemoryLockBytes steps(512, 64);
  size_t n = 0;
  steps.WriteAt(0, block.data(), 513, &n);
  // One byte more than the initial 512 adds one whole step: 512 + 64 = 576.
  EXPECT_EQ(steps.Capacity(), 576u);
  KtMemoryLockBytes exact(0, 0);
  exact.WriteAt(10, block.data(), 3, &n);
  // With a step of 0 the capacity is just the end of the write, 10 + 3 = 13.
  EXPECT_EQ(exact.Capacity(), 13u);
  EXPECT_EQ(exact.Data()[0], 0);  // the gap is zero-filled
}

TEST(KtStream, SeekTellAndWritingPastTheEnd) {
  KtMemoryStream s;
  s.SetBufferSize(16);
  s << uint16_t{0x0201};
  EXPECT_EQ(s.Seek(ktstream::kSeekToEnd), 2u);
  // Seeking beyond the end is allowed here; the following write at 6 extends the data to 7 bytes
  // and leaves zeros at 2 to 5.
  EXPECT_EQ(s.Seek(6), 6u);
  s << uint8_t{7};
  EXPECT_EQ(s.Tell(), 7u);
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 7}));
  EXPECT_EQ(s.SeekRel(-3), 4u);
  // A relative seek that would go below zero stops at 0.
  EXPECT_EQ(s.SeekRel(-100), 0u);
  uint8_t b = 0;
  s.Seek(100);
  s >> b;
  EXPECT_TRUE(s.IsEof());
}

// Random reads, writes and seeks at several buffer sizes, with and without a
// key, against a plain byte vector.
TEST(KtStream, BufferedAccessMatchesAPlainModel) {
  // The fixed seed makes a failure repeatable. The loop never calls ResetError, so a read that
  // comes up short must not keep later writes and seeks from working.
  std::mt19937 rng(7);
  for (uint16_t size : {0, 1, 16, 100}) {
    for (const char* key : {"", "mnbvc"}) {
      SCOPED_TRACE(std::to_string(size) + key);
      KtMemoryStream s;
      s.SetBufferSize(size);
      s.SetKey(key);
      std::vector<uint8_t> model;
      uint64_t pos = 0;
      for (int step = 0; step < 400; ++step) {
        const int op = static_cast<int>(rng() % 3);
        // Lengths run from 0 to 149, so they include empty transfers and ones larger than the
        // biggest buffer.
        const size_t n = rng() % 150;
        if (op == 0) {
          std::vector<uint8_t> data(n);
          for (auto& c : data) c = static_cast<uint8_t>(rng());
          ASSERT_EQ(s.Write(data.data(), n), n);
          // resize fills with zeros, so the gap left by a seek past the end must read as zeros
          // from the stream too, with a key as well.
          if (model.size() < pos + n) model.resize(pos + n);
          if (n) std::memcpy(model.data() + pos, data.data(), n);
          pos += n;
        } else if (op == 1) {
          std::vector<uint8_t> got(n);
          // The position can lie past the end, where the unsigned subtraction would wrap; the
          // check gives 0 instead.
          const size_t want = pos < model.size() ? std::min<size_t>(n, model.size() - pos) : 0;
          ASSERT_EQ(s.Read(got.data(), n), want);
          if (want) {
            ASSERT_EQ(0, std::memcmp(got.data(), model.data() + pos, want));
          }
          pos += want;
        } else {
          pos = rng() % (model.size() + 20);
          ASSERT_EQ(s.Seek(pos), pos);
        }
        ASSERT_EQ(s.Tell(), pos);
      }
      // A fresh stream over the stored bytes, with the same key, shows that the container itself
      // is right and not just the first stream's buffer.
      KtMemoryStream r(s.GetData(), s.GetSize(), ktstream::kRead);
      r.SetKey(key);
      std::vector<uint8_t> all(s.GetSize());
      r.Read(all.data(), all.size());
      EXPECT_EQ(all, model);
    }
  }
}

TEST(KtStream, DestroyedStreamHasWrittenEveryByteAndReattachSwitchesContainers) {
  pyx::ORef<KtMemoryLockBytes> first(new KtMemoryLockBytes(0, 64));
  pyx::ORef<KtMemoryLockBytes> second(new KtMemoryLockBytes(0, 64));
  {
    KtStream s(first.get(), ktstream::kReadWrite, 1024);
    s << uint32_t{0xAABBCCDDu};
    EXPECT_EQ(first->Size(), 0u);  // still buffered
    // Switching containers first writes the pending 4 bytes to the old one, then starts at
    // position 0 in the new one. The 2 bytes written next are still to reach the second container
    // when the scope ends, so the destructor has to deliver them.
    s.SetLockBytes(second.get());
    EXPECT_EQ(first->Size(), 4u);
    EXPECT_EQ(s.Tell(), 0u);
    s << uint16_t{0x1122};
  }
  ASSERT_EQ(second->Size(), 2u);
  EXPECT_EQ(second->Data()[0], 0x22);
  // Reading starts where Seek puts it, on the re-attached container.
  KtStream r(first.get(), ktstream::kRead);
  uint32_t v = 0;
  r >> v;
  EXPECT_EQ(v, 0xAABBCCDDu);
  // One reference is held by first and one by r; the destroyed stream has given its own back.
  EXPECT_EQ(first->refCount(), 2);
}

TEST(KtStream, FlushHookMayDoNothingWhileBytesStillReachTheContainer) {
  struct QuietStream : KtStream {
    using KtStream::KtStream;
    int hooks = 0;
    // Does not call the base class, so the bytes found in the container after Flush cannot depend
    // on this hook.
    void FlushData() override { ++hooks; }
  };
  pyx::ORef<KtMemoryLockBytes> mem(new KtMemoryLockBytes(0, 0));
  QuietStream s(mem.get(), ktstream::kWrite, 1024);
  s << uint8_t{1} << uint8_t{2};
  s.Flush();
  EXPECT_EQ(s.hooks, 1);
  EXPECT_EQ(mem->Size(), 2u);
}

TEST(KtStream, ReadLineSplitsAtLfCrAndCrLf) {
  const std::string text = "alpha\nbeta\r\ngamma\rdelta\n\nlast";
  for (uint16_t size : {0, 2, 1024}) {
    KtMemoryStream s(text.data(), text.size(), ktstream::kRead);
    s.SetBufferSize(size);
    std::vector<std::string> lines;
    std::string line;
    while (s.ReadLine(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"alpha", "beta", "gamma", "delta", "", "last"})) << size;
    // The unterminated "last" still counts as a line; the call after it returns false and empties
    // the string.
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(s.IsEof());
    s.Seek(0);  // a second pass over the same stream
    s.ResetError();
    ASSERT_TRUE(s.ReadLine(line));
    EXPECT_EQ(line, "alpha");
  }
  const std::string cr = "x\r";
  KtMemoryStream s(cr.data(), cr.size(), ktstream::kRead);
  std::string line;
  EXPECT_TRUE(s.ReadLine(line));
  // A CR as the very last byte ends the line even though no byte follows to be checked for LF, and
  // no extra empty line appears.
  EXPECT_EQ(line, "x");
  EXPECT_FALSE(s.ReadLine(line));
}

TEST(KtStream, ByteStringsAndUnicodeStringsThroughAnEncoding) {
  KtMemoryStream s;
  s << String("Uid") << String();
  s.WriteByteString(UniString::CreateFromAscii("abc"), KBU_TEXTENCODING_MS_1252);
  const char16_t euroText[] = {u'\u20AC', u'\u65E5', 0};
  s.WriteByteString(UniString(euroText), KBU_TEXTENCODING_SYSTEM);
  s.WriteByteString(UniString(euroText), KBU_TEXTENCODING_MS_1252);
  const std::vector<uint8_t> bytes = Bytes(s);
  // Each string is a 16-bit little-endian count followed by its encoded bytes. The count is in
  // bytes, not characters: the same two characters take 6 as UTF-8 but 2 in code page 1252, where
  // the second becomes '?'.
  const std::vector<uint8_t> head = {3, 0, 'U', 'i', 'd', 0, 0, 3, 0, 'a', 'b', 'c', 6, 0, 0xE2, 0x82, 0xAC,
                                     0xE6, 0x97, 0xA5, 2, 0, 0x80, '?'};
  EXPECT_EQ(bytes, head);
  s.Seek(0);
  String a, b;
  UniString c, d, e;
  s >> a >> b;
  s.ReadByteString(c, KBU_TEXTENCODING_MS_1252);
  s.ReadByteString(d, KBU_TEXTENCODING_SYSTEM);
  s.ReadByteString(e, KBU_TEXTENCODING_MS_1252);
  EXPECT_TRUE(a.Equals("Uid"));
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_TRUE(c.EqualsAscii("abc"));
  EXPECT_TRUE(d.Equals(UniString(euroText)));
  const char16_t lossy[] = {u'\u20AC', u'?', 0};  // code 1 cannot hold the second character
  EXPECT_TRUE(e.Equals(UniString(lossy)));
  EXPECT_TRUE(s.good());
  // A byte string that ends early reads as empty.
  const uint8_t cut[] = {5, 0, 'a', 'b'};
  KtMemoryStream r(cut, sizeof cut, ktstream::kRead);
  String x("unchanged");
  r >> x;
  EXPECT_TRUE(x.IsEmpty());
  EXPECT_TRUE(r.IsEof());
}

TEST(KtStream, ReadLineIntoByteStrings) {
  const std::string text = "Rule EU 1981 max\r\nZone X 1:00 EU CE%sT\n";
  KtMemoryStream s(text.data(), text.size(), ktstream::kRead);
  String line;
  ASSERT_TRUE(s.ReadLine(line));
  EXPECT_TRUE(line.Equals("Rule EU 1981 max"));
  ASSERT_TRUE(s.ReadLine(line));
  EXPECT_TRUE(line.Equals("Zone X 1:00 EU CE%sT"));
  EXPECT_FALSE(s.ReadLine(line));
  EXPECT_TRUE(line.IsEmpty());
}
