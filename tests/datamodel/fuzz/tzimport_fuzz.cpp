// Converts arbitrary text as time-zone database source; the record text that
// comes out must be whole lines in balanced blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "datamodel/tzimport.h"
#include "tools/memstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  KtMemoryStream in(data, size, ktstream::kRead);
  KtMemoryStream out;
  ConvertTimeZones(in, out);
  const std::string text(static_cast<const char*>(out.GetData()), out.GetSize());
  long depth = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) std::abort();  // every line ends with LF
    const std::string line = text.substr(start, end - start);
    if (line.rfind("Begin:", 0) == 0) ++depth;
    if (line.rfind("End:", 0) == 0 && --depth < 0) std::abort();
    start = end + 1;
  }
  if (depth != 0) std::abort();
  return 0;
}
