// Byte helpers for the stored-format tests.
#pragma once

#include <cstdint>
#include <vector>

#include "objectmodel/storedformat.h"
#include "tools/memstream.h"

namespace cxtest {

using Bytes = std::vector<uint8_t>;

inline Bytes Contents(KtMemoryStream& s) {
  const auto* p = static_cast<const uint8_t*>(s.GetData());
  return Bytes(p, p + s.GetSize());
}

// A stream for writing, at the current stream version.
struct Out : KtMemoryStream {
  Out() { SetVersion(CxStreamVersionCurrent); }
  Bytes bytes() { return Contents(*this); }
};

// A stream reading a copy of `b`, at stream version `version`.
struct HeldBytes {
  Bytes aHeld;
};
struct In : HeldBytes, KtMemoryStream {
  explicit In(Bytes b, int32_t version = CxStreamVersionCurrent)
      : HeldBytes{std::move(b)}, KtMemoryStream(aHeld.data(), aHeld.size(), ktstream::kRead) {
    SetVersion(version);
  }
};

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Little-endian u16 and u32.
inline Bytes W(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline Bytes D(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}
// The version words of the current form.
inline Bytes Versions(uint32_t classVersion) { return Cat({D(classVersion | CxVersionMark), D(CxFormatUnicode)}); }

}  // namespace cxtest
