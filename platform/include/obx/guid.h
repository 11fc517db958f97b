// Interface keys. An ObxGuid is a 128-bit number given as one 32-bit, two
// 16-bit and two 32-bit parts; its text form is
// "E2281880-33D6-11D1-AABE-00A0249D5590" (upper-case hexadecimal; the fourth
// part is split over the last two groups).
//
// A Gwd is the registered, process-wide key of one ObxGuid: registering the
// same number twice gives equal keys, and comparing two keys is comparing two
// pointers. The empty Gwd names no interface.
//
// Thread safety: Gwd::RegisterGuid may be called from any thread; keys are
// immutable and never freed.
#pragma once

#include <cstdint>
#include <string>

#include "kbu/oustring.h"

struct ObxGuid {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint32_t Data4 = 0;
  uint32_t Data5 = 0;

  // The text form of the number.
  kbu::OUString toString() const;
  // Parses the text form (either case); false leaves `out` unchanged.
  static bool fromString(const kbu::OUString& text, ObxGuid& out);

  friend bool operator==(const ObxGuid&, const ObxGuid&) = default;
  friend auto operator<=>(const ObxGuid&, const ObxGuid&) = default;
};

class Gwd {
 public:
  Gwd() = default;

  // The key of `guid`, registering it on first use.
  static Gwd RegisterGuid(const ObxGuid& guid);

  bool isEmpty() const { return guid_ == nullptr; }
  // The number of the key; all zero for the empty key.
  const ObxGuid& getGuid() const;
  kbu::OUString toString() const { return getGuid().toString(); }

  friend bool operator==(const Gwd& a, const Gwd& b) { return a.guid_ == b.guid_; }

 private:
  explicit Gwd(const ObxGuid* g) : guid_(g) {}
  const ObxGuid* guid_ = nullptr;
};
