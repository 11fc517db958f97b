// The keyed byte scrambling of KtStream::SetKey.
//
// Each byte is XORed with a key byte mixed with a hash of the whole key and
// with its absolute position, then rotated by a key- and position-dependent
// count. Both steps are bijections of one byte, so Unscramble with the same
// key and positions restores the clear bytes exactly and the byte count never
// changes. This hides text from casual reading; it is not encryption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ktscramble {

// In place: `data` holds the n bytes found at absolute position `pos`.
void Scramble(const std::string& key, uint64_t pos, uint8_t* data, size_t n);
void Unscramble(const std::string& key, uint64_t pos, uint8_t* data, size_t n);

}  // namespace ktscramble
