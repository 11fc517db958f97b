// Locale-free reading of decimal numbers from the start of a text, shared by
// the Unicode and the byte strings. Every function reads from `p` up to `end`
// and stops at the first unit that does not fit the number's form.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace cxtext {

template <typename C>
bool isDecimalDigit(C c) {
  return c >= C('0') && c <= C('9');
}

// An optional sign and decimal digits; 0 without a digit; saturated at the
// limits of int64_t.
template <typename C>
int64_t readInt64(const C* p, const C* end) {
  bool negative = false;
  if (p < end && (*p == C('+') || *p == C('-'))) negative = *p++ == C('-');
  // Accumulate as a negative number: its range holds the most negative value.
  int64_t v = 0;
  for (; p < end && isDecimalDigit(*p); ++p) {
    int64_t d = static_cast<int64_t>(*p - C('0'));
    if (v < (INT64_MIN + d) / 10) return negative ? INT64_MIN : INT64_MAX;
    v = v * 10 - d;
  }
  if (negative) return v;
  return v == INT64_MIN ? INT64_MAX : -v;
}

template <typename C>
int32_t readInt32(const C* p, const C* end) {
  int64_t v = readInt64(p, end);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Decimal digits only; 0 without a digit; saturated at UINT32_MAX.
template <typename C>
uint32_t readUInt32(const C* p, const C* end) {
  uint64_t v = 0;
  for (; p < end && isDecimalDigit(*p); ++p) {
    v = v * 10 + static_cast<uint64_t>(*p - C('0'));
    if (v > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(v);
}

// Blanks and tabs, then [sign] digits [. digits] [e [sign] digits]; 0 when
// no digit starts the mantissa. Out-of-range values give +-HUGE_VAL or 0.
template <typename C>
double readDouble(const C* p, const C* end) {
  while (p < end && (*p == C(' ') || *p == C('\t'))) ++p;
  bool negative = false;
  if (p < end && (*p == C('+') || *p == C('-'))) negative = *p++ == C('-');
  std::string num;
  size_t digits = 0;
  for (; p < end && isDecimalDigit(*p); ++p, ++digits) num.push_back(static_cast<char>(*p));
  if (p < end && *p == C('.')) {
    num.push_back('.');
    for (++p; p < end && isDecimalDigit(*p); ++p, ++digits) num.push_back(static_cast<char>(*p));
  }
  if (digits == 0) return 0;
  bool negativeExponent = false;
  if (p < end && (*p == C('e') || *p == C('E'))) {
    const C* q = p + 1;
    std::string exp = "e";
    if (q < end && (*q == C('+') || *q == C('-'))) {
      negativeExponent = *q == C('-');
      exp.push_back(static_cast<char>(*q++));
    }
    if (q < end && isDecimalDigit(*q)) {
      for (; q < end && isDecimalDigit(*q); ++q) exp.push_back(static_cast<char>(*q));
      num += exp;
    } else {
      negativeExponent = false;
    }
  }
  double v = 0;
  auto r = std::from_chars(num.data(), num.data() + num.size(), v);
  if (r.ec == std::errc::result_out_of_range) v = negativeExponent ? 0.0 : HUGE_VAL;
  return negative ? -v : v;
}

}  // namespace cxtext
