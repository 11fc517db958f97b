/*
 * Changes bytes in place with steps that depend on the key and the absolute position, so data may
 * be handled in pieces of any size. Both directions hash the key once and ask StepAt for each
 * byte's mask and rotation; Unscramble undoes them in reverse order. An empty key leaves the data
 * as it is, which also keeps StepAt from dividing by zero.
 */
#include "tools/scramble.h"

namespace ktscramble {

namespace {

uint32_t KeyHash(const std::string& key) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : key) h = (h ^ c) * 16777619u;
  return h;
}

struct Step {
  uint8_t mask;
  unsigned rotate;  // 1 to 7
};

Step StepAt(const std::string& key, uint32_t hash, uint64_t p) {
  const size_t len = key.size();
  const uint8_t k = static_cast<uint8_t>(key[p % len]);
  const uint8_t mix = static_cast<uint8_t>(hash >> (8 * (p % 4)));
  const uint8_t where = static_cast<uint8_t>(p * 0x9Du ^ (p >> 8) * 0x3Bu ^ (p >> 16) * 0x71u);
  // The index moves on with each pass over the key: with three bytes, positions 0 to 2 use key[1]
  // and 3 to 5 use key[2].
  const uint8_t k2 = static_cast<uint8_t>(key[(p / len + 1) % len]);
  return {static_cast<uint8_t>(k ^ mix ^ where), 1u + (k2 + static_cast<unsigned>(p)) % 7u};
}

uint8_t Rotl(uint8_t v, unsigned r) { return static_cast<uint8_t>((v << r) | (v >> (8 - r))); }
uint8_t Rotr(uint8_t v, unsigned r) { return static_cast<uint8_t>((v >> r) | (v << (8 - r))); }

}  // namespace

void Scramble(const std::string& key, uint64_t pos, uint8_t* data, size_t n) {
  if (key.empty()) return;
  const uint32_t hash = KeyHash(key);
  for (size_t i = 0; i < n; ++i) {
    const Step s = StepAt(key, hash, pos + i);
    data[i] = Rotl(static_cast<uint8_t>(data[i] ^ s.mask), s.rotate);
  }
}

void Unscramble(const std::string& key, uint64_t pos, uint8_t* data, size_t n) {
  if (key.empty()) return;
  const uint32_t hash = KeyHash(key);
  for (size_t i = 0; i < n; ++i) {
    const Step s = StepAt(key, hash, pos + i);
    data[i] = static_cast<uint8_t>(Rotr(data[i], s.rotate) ^ s.mask);
  }
}

}  // namespace ktscramble
