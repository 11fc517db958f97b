/*
 * Checks text conversion in both directions, through the string classes, the whole-buffer helpers
 * and the raw converter calls. The whole-buffer result serves as the reference: decoding in
 * pieces, splitting a surrogate pair or using a tiny destination must give the same text. Raw
 * calls follow a fixed order, with the converter created before its context and destroyed after
 * it. A context carries an unfinished sequence from one call to the next, and the flush flag ends
 * the input.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kbu/oustring.h"
#include "kbu/textcvt.h"
#include "tools/string.h"

namespace {

std::u16string decodeWhole(const std::string& bytes, kbu_TextEncoding enc) {
  return kbu::convertToUnicode(bytes.data(), bytes.size(), enc);
}

// Decodes `bytes` in pieces cut at `cuts`, through one context, with a final
// flush; the destination of each call is exactly as large as the API promises
// to need.
std::u16string decodeInPieces(const std::string& bytes, kbu_TextEncoding enc, const std::vector<size_t>& cuts) {
  kbu_TextToUnicodeConverter cvt = kbu_createTextToUnicodeConverter(enc);
  kbu_TextToUnicodeContext ctx = kbu_createTextToUnicodeContext(cvt);
  std::u16string out;
  size_t begin = 0;
  // Cuts must be in ascending order and no larger than the input, since each piece runs from the
  // previous cut to the next. Adding the input size closes the last piece.
  std::vector<size_t> ends = cuts;
  ends.push_back(bytes.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    size_t end = ends[i];
    std::u16string buf(end - begin + 4, u'\0');
    uint32_t info = 0;
    size_t used = 0;
    // Only the last piece is flushed. Flushing earlier would turn a sequence that is merely split
    // between pieces into a replacement character.
    uint32_t flags = i + 1 == ends.size() ? KBU_CONVERT_FLAGS_FLUSH : 819;
    size_t n = kbu_convertTextToUnicode(cvt, ctx, bytes.data() + begin, end - begin, buf.data(), buf.size(), flags,
                                        &info, &used);
    // A piece counts as fully used even when it ends inside a sequence, because the context keeps
    // the partial bytes. The next piece therefore starts at the cut and does not repeat them.
    EXPECT_EQ(used, end - begin);
    EXPECT_FALSE(info & KBU_CONVERT_INFO_DESTFULL);
    out.append(buf.data(), n);
    begin = end;
  }
  kbu_destroyTextToUnicodeContext(cvt, ctx);
  kbu_destroyTextToUnicodeConverter(cvt);
  return out;
}

}  // namespace

TEST(TextEncoding, RoundTripsInEveryEncoding) {
  struct Case {
    kbu_TextEncoding enc;
    const char* utf8;  // text the encoding can hold
  } cases[] = {
      {9, "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xF0\x9F\x98\x80"},
      {76, "\xCE\xB1\xCE\xB2\xCE\xB3 \xF0\x9D\x84\x9E"},
      {1, "Caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {2, "Caf\xC3\xA9 \xE2\x82\xAC \xEF\xA3\xBF"},  // Mac Roman holds the euro sign and the Apple logo
      {3, "\xE2\x95\x94\xE2\x95\x90 \xC3\xA7 \xCE\xB1"},
      {4, "\xC3\x86\xC3\x98\xC3\x85 \xC3\x9F"},
      {5, "\xC3\xA3\xC3\xB5"},
      {6, "\xC3\x9E\xC3\xB0"},
      {7, "\xC3\xA0\xC3\xA8"},
      {8, "\xC3\xB8\xC3\x98"},
      {11, "plain ascii ~"},
      {12, "\xC3\xBF\xC2\xA0\xC2\x80"},
  };
  // Each text takes two routes, through OUString and through UniString, and both must arrive at
  // the same characters and bytes. The samples hold only characters of their encoding, since a
  // replacement could not be turned back.
  for (const auto& c : cases) {
    kbu::OUString u = kbu::OUString::fromUtf8(c.utf8);
    String bytes = OUStringToString(u, c.enc);
    EXPECT_EQ(StringToOUString(bytes, c.enc), u) << "encoding " << c.enc;
    UniString uni(bytes, c.enc, 819);
    EXPECT_EQ(uni.ToOUString(), u) << "encoding " << c.enc;
    EXPECT_EQ(String(uni, c.enc, 17766), bytes) << "encoding " << c.enc;
  }
  // Code 9 is UTF-8: the bytes are the UTF-8 form.
  EXPECT_EQ(std::string(OUStringToString(kbu::OUString::fromUtf8("\xE2\x82\xAC"), 9).GetView()), "\xE2\x82\xAC");
}

TEST(TextEncoding, SingleByteTablesMapKnownBytes) {
  struct Case {
    kbu_TextEncoding enc;
    unsigned char byte;
    char16_t unit;
  } cases[] = {
      {1, 0x80, 0x20AC}, {1, 0x81, 0x0081}, {1, 0x9F, 0x0178}, {2, 0xDB, 0x20AC}, {2, 0xF0, 0xF8FF},
      {3, 0x1A, 0x001A}, {3, 0x7F, 0x007F}, {3, 0xE0, 0x03B1}, {4, 0x9D, 0x00D8}, {5, 0x84, 0x00E3},
      {6, 0x8B, 0x00D0}, {7, 0x86, 0x00B6}, {8, 0x9D, 0x00D8}, {12, 0x80, 0x0080}, {11, 0x41, 0x0041},
  };
  // Each row is checked in both directions, so a table entry that decodes correctly but has no
  // matching way back still fails.
  for (const auto& c : cases) {
    std::string b(1, static_cast<char>(c.byte));
    EXPECT_EQ(decodeWhole(b, c.enc), std::u16string(1, c.unit)) << c.enc << " " << int(c.byte);
    EXPECT_EQ(kbu::convertFromUnicode(&c.unit, 1, c.enc), b) << c.enc << " " << int(c.byte);
  }
  // Windows-1252 is byte-transparent: every byte survives a round trip.
  std::string all;
  // Includes bytes with no printable character, such as 0x81, which the table above maps to
  // U+0081. Such mappings are what let all 256 values come back.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::u16string u = decodeWhole(all, 1);
  EXPECT_EQ(u.find(u'\xFFFD'), std::u16string::npos);
  EXPECT_EQ(kbu::convertFromUnicode(u.data(), u.size(), 1), all);
}

TEST(TextEncoding, MalformedInputIsReplacedNeverFatal) {
  // The number of replacements matters as much as their presence. E6 97 is a valid start of a
  // sequence and yields one, but ED cannot be followed by A0, so ED A0 80 yields three.
  struct Case {
    kbu_TextEncoding enc;
    std::string in;
    std::u16string out;
  } cases[] = {
      {9, "\xC3", u"\xFFFD"},                       // cut off at the end
      {9, "\xE6\x97", u"\xFFFD"},                   // one maximal part, one replacement
      {9, "a\x80" "b", u"a\xFFFD" "b"},             // stray continuation byte
      {9, "\xC0\xAF", u"\xFFFD\xFFFD"},             // overlong
      {9, "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},   // encoded surrogate
      {9, "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // above U+10FFFF
      {9, "\xE6\x97" "A", u"\xFFFD" "A"},           // the byte that breaks a sequence is kept
      {9, "\xFF\xFE", u"\xFFFD\xFFFD"},
      {76, "\xF0\x9F\x98", u"\xFFFD"},
      {11, "A\xE9", u"A\xFFFD"},                    // US-ASCII has no byte above 0x7F
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodeWhole(c.in, c.enc), c.out) << c.enc;
    uint32_t info = 0;
    std::u16string buf(c.in.size() + 4, u'\0');
    kbu_TextToUnicodeConverter cvt = kbu_createTextToUnicodeConverter(c.enc);
    // Repeats the conversion through the raw call to see the info flags, which decodeWhole does
    // not return. Without a context there is nowhere to keep a partial sequence, so a lone C3 must
    // be reported as replaced even though no flush is requested.
    kbu_convertTextToUnicode(cvt, nullptr, c.in.data(), c.in.size(), buf.data(), buf.size(), 0, &info, nullptr);
    EXPECT_TRUE(info & KBU_CONVERT_INFO_REPLACED);
    kbu_destroyTextToUnicodeConverter(cvt);
  }
  // Towards bytes: unpaired surrogates and characters an encoding lacks.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
  // Each lone surrogate becomes U+FFFD, written as EF BF BD, and the letters around it are kept.
  EXPECT_EQ(kbu::convertFromUnicode(lone, 4, 9), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  const char16_t pair[] = {0xD83D, 0xDE00, u'x', 0x65E5};
  // A valid pair is one character and gives one question mark, not two. The second mark stands for
  // U+65E5, which these encodings also lack.
  EXPECT_EQ(kbu::convertFromUnicode(pair, 4, 1), "?x?");
  EXPECT_EQ(kbu::convertFromUnicode(pair, 4, 12), "?x?");
  EXPECT_EQ(kbu::convertFromUnicode(pair, 4, 11), "?x?");
}

TEST(TextEncoding, SplitSequencesDecodeAsIfWhole) {
  // The 22 bytes mix sequences of one to four bytes with broken ones, and end in a cut four-byte
  // sequence so that the final flush has something to report.
  const std::string text =
      "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z\xE6\x97\xA5\x80\xC3"  // valid, then a stray and a cut sequence
      "\xED\xA0\x80\xF0\x9F\x98";
  const std::u16string whole = decodeWhole(text, 9);
  // Every single cut, then random multi-cuts.
  for (size_t cut = 0; cut <= text.size(); ++cut) EXPECT_EQ(decodeInPieces(text, 9, {cut}), whole) << cut;
  // A fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::vector<size_t> cuts;
    // Walking p upwards keeps the cuts in the ascending order decodeInPieces needs. About one
    // position in three is cut, so a sequence is often split more than once.
    for (size_t p = 0; p < text.size(); ++p)
      if (rng() % 3 == 0) cuts.push_back(p);
    EXPECT_EQ(decodeInPieces(text, 9, cuts), whole) << round;
  }
}

TEST(TextEncoding, SplitSurrogatePairEncodesAsIfWhole) {
  const char16_t text[] = {u'x', 0xD83D, 0xDE00, u'y'};
  // One encoding can hold the character and the other must replace it. If the context lost the
  // first half, both would show it: stray replacements in place of the four UTF-8 bytes, or more
  // than the one question mark in "x?y".
  for (kbu_TextEncoding enc : {kbu_TextEncoding(9), kbu_TextEncoding(1)}) {
    kbu_UnicodeToTextConverter cvt = kbu_createUnicodeToTextConverter(enc);
    kbu_UnicodeToTextContext ctx = kbu_createUnicodeToTextContext(cvt);
    char buf[32];
    uint32_t info = 0;
    // The first two units end with the high surrogate. It must be reported as incomplete and held
    // in the context, not replaced.
    size_t n1 = kbu_convertUnicodeToText(cvt, ctx, text, 2, buf, sizeof buf, 0, &info, nullptr);
    EXPECT_TRUE(info & KBU_CONVERT_INFO_SRCINCOMPLETE);
    // Continues behind the n1 bytes already written; the context joins DE00 to the half it kept.
    size_t n2 = kbu_convertUnicodeToText(cvt, ctx, text + 2, 2, buf + n1, sizeof buf - n1, KBU_CONVERT_FLAGS_FLUSH,
                                         &info, nullptr);
    EXPECT_EQ(std::string(buf, n1 + n2), kbu::convertFromUnicode(text, 4, enc)) << enc;
    kbu_destroyUnicodeToTextContext(cvt, ctx);
    kbu_destroyUnicodeToTextConverter(cvt);
  }
}

TEST(TextEncoding, SmallDestinationsResumeWithoutLoss) {
  const std::string text = "\xF0\x9F\x98\x80\xC3\xA4xyz\xE2\x82\xAC\xF0\x9F\x98\x81";
  kbu_TextToUnicodeConverter cvt = kbu_createTextToUnicodeConverter(76);
  kbu_TextToUnicodeContext ctx = kbu_createTextToUnicodeContext(cvt);
  std::u16string out;
  size_t pos = 0;
  // The bound of 100 rounds stops the loop if a call makes no progress. The position may equal the
  // text size and still need a call, so the normal way out is the break below.
  for (int guard = 0; guard < 100 && pos <= text.size(); ++guard) {
    char16_t one;  // one unit at a time: a surrogate pair never fits
    char16_t two[2];
    uint32_t info = 0;
    size_t used = 0;
    // Two units are just enough for a surrogate pair. The euro sign leaves one unit free, so the
    // pair after it has to wait for the next call. The flush flag is set each time because every
    // call receives all the remaining text.
    size_t n = kbu_convertTextToUnicode(cvt, ctx, text.data() + pos, text.size() - pos, two, 2, KBU_CONVERT_FLAGS_FLUSH,
                                        &info, &used);
    (void)one;
    out.append(two, n);
    // A full destination is not an error: the next call goes on from the first byte not yet used.
    pos += used;
    if (!(info & KBU_CONVERT_INFO_DESTFULL)) break;
  }
  EXPECT_EQ(pos, text.size());
  EXPECT_EQ(out, decodeWhole(text, 76));
  kbu_destroyTextToUnicodeContext(cvt, ctx);
  kbu_destroyTextToUnicodeConverter(cvt);
}

TEST(TextEncoding, MimeCharsetNames) {
  struct Case {
    const char* name;
    kbu_TextEncoding enc;
  } cases[] = {
      {"UTF-8", 76},        {"utf-8", 76},       {"ISO-8859-1", 12}, {"latin1", 12},   {"windows-1252", 1},
      {"US-ASCII", 11},     {"IBM850", 4},       {"cp437", 3},       {"macintosh", 2}, {"csIBM865", 8},
      {"x-unknown", 0},     {"", 0},
  };
  // The rows cover differences in case, as in UTF-8 and utf-8, and aliases, as in ISO-8859-1 and
  // latin1. Unknown names give 0.
  for (const auto& c : cases) EXPECT_EQ(kbu_getTextEncodingFromMimeCharset(c.name), c.enc) << c.name;
  EXPECT_EQ(kbu_getTextEncodingFromMimeCharset(nullptr), 0);
  EXPECT_STREQ(kbu_getBestMimeCharsetFromTextEncoding(9), "UTF-8");
  EXPECT_STREQ(kbu_getBestMimeCharsetFromTextEncoding(76), "UTF-8");
  EXPECT_STREQ(kbu_getBestMimeCharsetFromTextEncoding(12), "ISO-8859-1");
  EXPECT_STREQ(kbu_getBestMimeCharsetFromTextEncoding(1), "windows-1252");
  // Codes without a name answer null, so a caller must check before using the result as a string.
  EXPECT_EQ(kbu_getBestMimeCharsetFromTextEncoding(0), nullptr);
  EXPECT_EQ(kbu_getBestMimeCharsetFromTextEncoding(77), nullptr);
  // Every encoding's preferred name leads back to it (UTF-8 to 76).
  for (kbu_TextEncoding enc : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 76})
    EXPECT_EQ(kbu_getTextEncodingFromMimeCharset(kbu_getBestMimeCharsetFromTextEncoding(enc)), enc);
}

// Text with an unknown code must survive a trip through Unicode unchanged. All 256 byte values are
// tried, so replacing or dropping even one of them fails the test.
TEST(TextEncoding, UnknownCodesKeepTheirBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (kbu_TextEncoding enc : {kbu_TextEncoding(0), kbu_TextEncoding(10), kbu_TextEncoding(999)}) {
    EXPECT_FALSE(kbu_isKnownTextEncoding(enc));
    std::u16string u = decodeWhole(all, enc);
    EXPECT_EQ(kbu::convertFromUnicode(u.data(), u.size(), enc), all);
  }
}
