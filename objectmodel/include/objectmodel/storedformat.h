// Stream versions and the shared pieces of the stored object format (see
// docs/stored-format.md for the format byte by byte).
//
// Reading an object's version words sets the stream version for everything
// read after them: 5690 (current) reads Unicode strings in the UTF form,
// 5020 and lower in the older byte-string form. Writing always produces the
// current form.
//
// Failure: a reader that finds data it cannot read whole (an unknown type
// name or class layout, a count or index that does not fit the class, data
// that ends early) puts the stream into its error state; callers test
// KtStream::good() after a load and drop what they read when it failed.
#pragma once

#include <cstdint>
#include <string>

class KtStream;

constexpr int32_t CxStreamVersionOld = 5020;
constexpr int32_t CxStreamVersionCurrent = 5690;
// The top bit of a version word marks the current form (a format word follows).
constexpr uint32_t CxVersionMark = 0x80000000u;
// The format word of the current form.
constexpr uint32_t CxFormatUnicode = 1;
// The end mark of the difference form.
constexpr uint16_t CxDiffEnd = 65535;

// Records in `stream` that what it holds cannot be read (ktlb::kErrCorrupt),
// unless it has failed already.
void CxSetStreamCorrupt(KtStream& stream);

// The scrambling key of protected properties (accessor flag 1): a setting of
// the store, five lower-case ASCII letters. A store can only be read with the
// key it was written with. Thread-safe.
void CxSetStoreKey(const std::string& key);
std::string CxGetStoreKey();
// The key a store uses unless configured otherwise.
constexpr const char* CxDefaultStoreKey = "zxqwv";
