// The string operations of KtStream (tools/stream.h).
#include <string>

#include "tools/stream.h"
#include "tools/string.h"

// Stores a 16-bit length, low byte first, then the bytes without a terminator: "abc" becomes 03 00
// 61 62 63.
KtStream& KtStream::operator<<(const String& s) {
  const uint16_t n = s.Len();
  *this << n;
  Write(s.GetBuffer(), n);
  return *this;
}

// If fewer bytes follow than the length promises, the result is empty rather than the part that
// arrived.
KtStream& KtStream::operator>>(String& s) {
  uint16_t n = 0;
  *this >> n;
  std::string bytes(n, '\0');
  if (Read(bytes.data(), n) != n) {
    s = String();
  } else {
    s = String(std::string_view(bytes));
  }
  return *this;
}

KtStream& KtStream::WriteByteString(const UniString& s, kbu_TextEncoding encoding) {
  return *this << String(s, encoding);
}

KtStream& KtStream::ReadByteString(UniString& s, kbu_TextEncoding encoding) {
  String bytes;
  *this >> bytes;
  s = UniString(bytes, encoding);
  return *this;
}

// The whole line is consumed even when String keeps only its beginning, so the next call starts at
// the next line.
bool KtStream::ReadLine(String& line) {
  std::string bytes;
  const bool got = ReadLine(bytes);
  line = String(std::string_view(bytes));
  return got;
}
