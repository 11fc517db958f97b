/*
 * Reads and writes strings as a 16-bit byte count, high byte first, followed by one to three bytes
 * for each UTF-16 unit. Units are encoded singly, so a surrogate pair takes six bytes rather than
 * the four of standard UTF-8. Errors are left in the underlying stream, which callers check.
 */
#include "objectmodel/utfstream.h"

#include <vector>

#include "tools/stream.h"

namespace {
// Zero is excluded from the one-byte range and takes two bytes, C0 80. The ranges must match the
// branches in writeUTF, or the count written would be wrong.
size_t UnitSize(char16_t c) { return c >= 1 && c <= 127 ? 1 : c <= 2047 ? 2 : 3; }
}  // namespace

void UTFstream::writeBytes(const void* bytes, size_t count) { rStream.Write(bytes, count); }

void UTFstream::writeByte(uint8_t b) { rStream << b; }

void UTFstream::writeShort(uint16_t v) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  rStream.Write(bytes, 2);
}

// Includes the two bytes of the count, which writeUTF subtracts again.
size_t UTFstream::EncodedSize(const kbu::OUString& s) {
  size_t n = 2;
  for (char16_t c : s.view()) n += UnitSize(c);
  return n;
}

bool UTFstream::writeUTF(const kbu::OUString& s) {
  const size_t length = EncodedSize(s) - 2;
  // Checked before anything is written, so a refused string leaves no partial data. The limit is
  // in encoded bytes: 21845 three-byte units make exactly 65535 and still fit.
  if (length > 65535) {
    rStream.SetError(ktlb::kErrInvalidArg);
    return false;
  }
  writeShort(static_cast<uint16_t>(length));
  uint8_t chunk[256];
  size_t used = 0;
  for (char16_t c : s.view()) {
    // Flushes while a three-byte unit still fits, so no sequence overruns the chunk.
    if (used + 3 > sizeof chunk) {
      rStream.Write(chunk, used);
      used = 0;
    }
    if (c >= 1 && c <= 127) {
      chunk[used++] = static_cast<uint8_t>(c);
    } else if (c <= 2047) {
      // For example, U+00E9 becomes C3 A9.
      chunk[used++] = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
      chunk[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      chunk[used++] = static_cast<uint8_t>(0xE0 | (c >> 12));
      chunk[used++] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      chunk[used++] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  rStream.Write(chunk, used);
  return true;
}

size_t UTFstream::readBytes(void* bytes, size_t count) { return rStream.Read(bytes, count); }

uint8_t UTFstream::readByte() {
  uint8_t b = 0;
  rStream >> b;
  return b;
}

uint16_t UTFstream::readShort() {
  uint8_t bytes[2] = {0, 0};
  if (rStream.Read(bytes, 2) < 2) {
    rStream.SetError(ktlb::kErrEndOfData);
    return 0;
  }
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

kbu::OUString UTFstream::readUTF() {
  const uint16_t n = readShort();
  if (!rStream.good()) return kbu::OUString();
  // The n bytes in one read; bytes that skipped units and a last sequence
  // that runs past n make the reader take more, one by one.
  std::vector<uint8_t> bytes(n);
  const size_t got = rStream.Read(bytes.data(), n);
  size_t at = 0;
  // Serves the block first, then single bytes from the stream. If the block came up short it
  // yields zeros without reading further.
  auto next = [&]() -> uint8_t {
    if (at < got) return bytes[at++];
    return got < n ? 0 : readByte();
  };
  std::vector<char16_t> units;
  // Every unit adds at least 1 to p, so at most n units are stored.
  units.reserve(n + 1u);
  size_t p = 0;
  // A stream that has failed yields only zeros: stop rather than decode them.
  while (p < n && rStream.good()) {
    const uint8_t b = next();
    if (b <= 0x7F) {
      units.push_back(b);
      p += 1;
    } else if (b >= 0xC0 && b <= 0xDF) {
      const uint8_t b2 = next();
      units.push_back(static_cast<char16_t>((b & 0x1F) << 6 | (b2 & 0x3F)));
      // The whole sequence is counted even past n: with n = 1 and bytes C3 A9, A9 is fetched
      // separately, p becomes 2 and the loop ends.
      p += 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      const uint8_t b2 = next();
      const uint8_t b3 = next();
      units.push_back(static_cast<char16_t>((b & 0x0F) << 12 | (b2 & 0x3F) << 6 | (b3 & 0x3F)));
      p += 3;
    }
    // 0x80-0xBF and 0xF0-0xFF: skipped, not counted.
  }
  return kbu::OUString(units.data(), static_cast<int32_t>(units.size()));
}
