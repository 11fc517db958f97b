/*
 * Turns passwords into salted PBKDF2-HMAC-SHA256 texts and checks passwords against them. Hash
 * draws a salt, derives the key and writes prefix, iteration count, salt and key into one text;
 * Parse takes such a text apart again for Verify and IsHash. Stored texts without the prefix are
 * treated as clear passwords, which Secure converts. The iteration count for new hashes is shared
 * by the whole process, while Verify uses the count found in the stored text.
 */
#include "datamodel/passwordhash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha256$i=";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::atomic<uint32_t> g_iterations{CxPasswordHash::DefaultIterations};

std::string Base64(const unsigned char* data, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; i += 3) {
    const uint32_t chunk = (uint32_t{data[i]} << 16) | (i + 1 < n ? uint32_t{data[i + 1]} << 8 : 0) |
                           (i + 2 < n ? uint32_t{data[i + 2]} : 0);
    // The last group is written without padding: one leftover byte gives 2 characters, two give 3.
    // The 16 salt bytes thus become 22 characters and the 32 hash bytes 43.
    const size_t chars = std::min<size_t>(4, (n - i) * 4 / 3 + ((n - i) * 4 % 3 != 0));
    for (size_t k = 0; k < chars; ++k) out += kAlphabet[(chunk >> (18 - 6 * k)) & 63];
  }
  return out;
}

// Strict decoding: only alphabet characters, no padding, no stray bits.
std::optional<std::string> Unbase64(std::string_view text) {
  // A single leftover character holds only six bits, which is less than a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    // The search stops after 64 entries, so the array's terminating null does not count as a valid
    // character.
    const char* p = std::find(kAlphabet, kAlphabet + 64, c);
    if (p == kAlphabet + 64) return std::nullopt;
    // Old bits run off the top of the word; only the lowest `count` bits are still waiting for
    // output.
    bits = (bits << 6) | static_cast<uint32_t>(p - kAlphabet);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  // Leftover bits must be zero, so that a byte sequence has just one accepted spelling: "QQ"
  // decodes to "A", while "QR" is refused.
  if (bits & ((1u << count) - 1)) return std::nullopt;
  return out;
}

// Whether a text is meant as a hash (well-formed or not).
bool LooksLikeHash(std::string_view text) { return text.substr(0, kPrefix.size()) == kPrefix; }

struct Parsed {
  uint32_t iterations = 0;
  std::string salt, hash;
};

std::optional<Parsed> Parse(std::string_view text) {
  if (text.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  text.remove_prefix(kPrefix.size());
  Parsed p;
  size_t i = 0;
  uint64_t n = 0;
  // At most nine digits are read, so n cannot overflow. A tenth digit is then found where the "$"
  // must stand and the text is refused.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 9; ++i) n = n * 10 + (text[i] - '0');
  if (i == 0 || text[0] == '0' || n > CxPasswordHash::MaxIterations || i >= text.size() || text[i] != '$')
    return std::nullopt;
  p.iterations = static_cast<uint32_t>(n);
  text.remove_prefix(i + 1);
  const size_t dollar = text.find('$');
  if (dollar == std::string_view::npos) return std::nullopt;
  std::optional<std::string> salt = Unbase64(text.substr(0, dollar));
  std::optional<std::string> hash = Unbase64(text.substr(dollar + 1));
  // A further "$" in the last part has already failed in Unbase64, as it is not in the alphabet.
  if (!salt || salt->empty() || !hash || hash->size() != kHashBytes) return std::nullopt;
  p.salt = std::move(*salt);
  p.hash = std::move(*hash);
  return p;
}

bool Derive(const std::string& password, const std::string& salt, uint32_t iterations, unsigned char* out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                           reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                           static_cast<int>(iterations), EVP_sha256(), static_cast<int>(kHashBytes), out) == 1;
}

// Constant time in the length of `b` (the stored side).
bool EqualBytes(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  // Bytes missing from `a` count as 0; the differing length has already set diff.
  for (size_t i = 0; i < b.size(); ++i) diff |= static_cast<unsigned char>(b[i] ^ (i < a.size() ? a[i] : 0));
  return diff == 0;
}

}  // namespace

// Writes `out` only on success. The random salt makes two hashes of the same password differ, so
// stored texts must be compared through Verify.
bool CxPasswordHash::Hash(const kbu::OUString& password, kbu::OUString& out) {
  unsigned char salt[kSaltBytes];
  unsigned char hash[kHashBytes];
  // Read once, so that the count written into the text is the one used for the derivation even if
  // another thread changes the setting.
  const uint32_t iterations = GetIterations();
  if (RAND_bytes(salt, sizeof salt) != 1) return false;
  if (!Derive(password.toUtf8(), std::string(reinterpret_cast<char*>(salt), sizeof salt), iterations, hash))
    return false;
  const std::string text = std::string(kPrefix) + std::to_string(iterations) + "$" + Base64(salt, sizeof salt) +
                           "$" + Base64(hash, sizeof hash);
  OPENSSL_cleanse(hash, sizeof hash);
  out = kbu::OUString::fromUtf8(text);
  return true;
}

bool CxPasswordHash::IsHash(const kbu::OUString& stored) { return Parse(stored.toUtf8()).has_value(); }

bool CxPasswordHash::Verify(const kbu::OUString& password, const kbu::OUString& stored) {
  const std::string storedText = stored.toUtf8();
  const std::string clear = password.toUtf8();
  const std::optional<Parsed> parsed = Parse(storedText);
  // A text that has the prefix but does not parse matches no password; it is not compared as a
  // clear one.
  if (!parsed) return !LooksLikeHash(storedText) && EqualBytes(clear, storedText);
  unsigned char hash[kHashBytes];
  if (!Derive(clear, parsed->salt, parsed->iterations, hash)) return false;
  const bool equal = CRYPTO_memcmp(hash, parsed->hash.data(), kHashBytes) == 0;
  OPENSSL_cleanse(hash, sizeof hash);
  return equal;
}

// Can be applied repeatedly, since a text with the prefix is returned unchanged. If hashing fails,
// the text comes back as given.
kbu::OUString CxPasswordHash::Secure(const kbu::OUString& stored) {
  if (LooksLikeHash(stored.toUtf8())) return stored;
  kbu::OUString hash;
  return Hash(stored, hash) ? hash : stored;
}

void CxPasswordHash::SetIterations(uint32_t iterations) {
  // Clamping turns 0 into 1 and keeps new hashes within the maximum that Parse accepts.
  g_iterations.store(std::clamp<uint32_t>(iterations, 1, MaxIterations));
}

uint32_t CxPasswordHash::GetIterations() { return g_iterations.load(); }

kbu::OUString CxPasswordMask() { return kbu::OUString(u"********"); }
