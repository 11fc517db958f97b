// Test helpers for the component model tests.
#pragma once

#include <ostream>

#include "kbu/oustring.h"

namespace kbu {
// Lets GoogleTest print OUString values in failure messages.
inline void PrintTo(const OUString& s, std::ostream* os) { *os << '"' << s.toUtf8() << '"'; }
}  // namespace kbu
