// KtFileStream: a KtStream over a file.
//
// Open modes (the ktstream bits):
// - 1 (kRead): read an existing file;
// - 2 (kWrite): write, creating the file when missing, keeping its bytes;
// - 10 (kWriteTrunc): write, creating or emptying the file;
// - 3 (kReadWrite): read and write an existing file; when the file may not
//   be written it is opened for reading only (IsWritable() is then false).
// A file that cannot be opened leaves the stream with that error
// (ktlb::kErrNotFound for a missing file); its reads find nothing.
//
// Thread safety: as KtStream.
#pragma once

#include "tools/stream.h"
#include "tools/string.h"

class KtFileStream : public KtStream {
 public:
  KtFileStream();
  // `path` is a byte string of the host's encoding (code 9).
  KtFileStream(const String& path, uint16_t mode);
  ~KtFileStream() override;

  // Closes any open file, then opens `path`; false on failure (see
  // GetError()).
  bool Open(const String& path, uint16_t mode);
  // Writes pending bytes and closes the file.
  void Close();
  bool IsOpen() const { return open_; }
  const String& GetFileName() const { return name_; }

 private:
  String name_;
  bool open_ = false;
};
