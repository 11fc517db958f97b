/*
 * Joins the named files into one in-memory input, converts that as a whole and copies the result
 * to the output stream. The first file that fails to open or read ends the run before conversion,
 * so no partial result is printed.
 */
#include "tzconvert.h"

#include "datamodel/tzimport.h"
#include "tools/filestream.h"
#include "tools/memstream.h"

namespace cxtool {

namespace {

const char* Reason(KtErrCode e) {
  switch (e) {
    case ktlb::kErrNotFound:
      return "no such file";
    case ktlb::kErrReadOnly:
      return "permission denied";
    case ktlb::kErrInvalidArg:
      return "not a regular file";
    default:
      return "read error";
  }
}

// Appends the bytes of `path` to `input`, ending them with a line break so
// that files do not run into each other. False after a message on `err`.
bool AppendFile(const char* path, KtMemoryStream& input, std::FILE* err) {
  KtFileStream file(String(path), ktstream::kRead);
  if (!file.IsOpen()) {
    std::fprintf(err, "cxtool tzconvert: cannot open %s: %s\n", path, Reason(file.GetError()));
    return false;
  }
  char buf[8192];
  // Starts as a line break so that an empty file adds nothing to the input.
  char last = '\n';
  for (size_t n; (n = file.Read(buf, sizeof buf)) > 0;) {
    input.Write(buf, n);
    last = buf[n - 1];
  }
  // Read gives 0 both at the end and on failure, so the error code has to tell them apart.
  if (file.GetError() != ktlb::kOk && file.GetError() != ktlb::kErrEndOfData) {
    std::fprintf(err, "cxtool tzconvert: cannot read %s: %s\n", path, Reason(file.GetError()));
    return false;
  }
  if (last != '\n') input.Write("\n", 1);
  return true;
}

}  // namespace

int TzConvert(int count, char* const* paths, std::FILE* out, std::FILE* err) {
  KtMemoryStream input(1 << 20, 1 << 20);
  for (int i = 0; i < count; ++i) {
    if (!AppendFile(paths[i], input, err)) return 1;
  }
  // Appending left the position at the end; the converter has to read from the start.
  input.Seek(0);
  KtMemoryStream output(1 << 20, 1 << 20);
  ConvertTimeZones(input, output);
  const size_t size = output.GetSize();
  // Flushing here brings out write errors that buffering would otherwise hide until after the
  // status is returned.
  if (std::fwrite(output.GetData(), 1, size, out) != size || std::fflush(out) != 0) {
    std::fprintf(err, "cxtool tzconvert: cannot write the output\n");
    return 1;
  }
  return 0;
}

}  // namespace cxtool
