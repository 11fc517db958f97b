// cxtool tzconvert: converts time-zone database source files, read as one
// input, into the system's time-zone record text.
#pragma once

#include <cstdio>

namespace cxtool {

// Reads the `count` files named by `paths` in order and writes the converted
// text to `out`. Answers 0, or 1 after a message on `err` when a file cannot
// be read or the output cannot be written (nothing is then written to `out`
// unless the failure was in writing).
int TzConvert(int count, char* const* paths, std::FILE* out, std::FILE* err);

}  // namespace cxtool
