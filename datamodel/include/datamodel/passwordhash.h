// Password hashes: what a resource's "Password" property holds.
//
// The stored text is a salted, slow hash in a self-describing form, never the
// password itself:
//   "$pbkdf2-sha256$i=" iterations "$" salt "$" hash
// with PBKDF2-HMAC-SHA256 over the password's UTF-8 bytes, a random salt of 16
// bytes and a 32-byte result, both in base64 without padding (RFC 4648
// alphabet). New hashes take the process-wide iteration count; a hash keeps the
// count it was made with, so verification reads it from the text.
//
// Stores written before hashes were introduced hold clear passwords. A value
// that does not begin with "$pbkdf2-sha256$i=" is taken as such a password:
// Secure replaces it by its hash (on load and upgrade of resources), and
// Verify compares it as a clear text in constant time until then. A value
// that begins so but is malformed matches no password and is kept as it is;
// among them hashes whose iteration count lies outside 1 ..
// CxPasswordHash::MaxIterations, so that no written value can stall a login.
//
// Failure: Hash answers false only when the random source or the hash
// function fails; nothing throws.
//
// Thread safety: every function may be called from any thread.
#pragma once

#include <cstdint>

#include "kbu/oustring.h"

struct CxPasswordHash {
  static constexpr uint32_t DefaultIterations = 600000;
  static constexpr uint32_t MaxIterations = 10000000;

  // A new hash of `password` with a fresh salt into `out`; false (out
  // unchanged) when it cannot be made.
  static bool Hash(const kbu::OUString& password, kbu::OUString& out);
  // Whether `stored` is a well-formed hash.
  static bool IsHash(const kbu::OUString& stored);
  // Whether `password` is the one `stored` stands for; takes constant time in
  // the compared bytes.
  static bool Verify(const kbu::OUString& password, const kbu::OUString& stored);
  // `stored` when it is meant as a hash; else the hash of it as a clear
  // password, or `stored` unchanged when no hash can be made.
  static kbu::OUString Secure(const kbu::OUString& stored);

  // The iteration count of new hashes (a setting of the host; tests lower
  // it). Values outside 1 .. MaxIterations are clamped into that range.
  static void SetIterations(uint32_t iterations);
  static uint32_t GetIterations();
};

// What a session sees in place of another user's password: a fixed text that
// tells neither the password nor its length.
kbu::OUString CxPasswordMask();
