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

#include <string>

#include "tools/stream.h"

class KtFileStream : public KtStream {
 public:
  KtFileStream();
  KtFileStream(const std::string& path, uint16_t mode);
  ~KtFileStream() override;

  // Closes any open file, then opens `path`; false on failure (see
  // GetError()).
  bool Open(const std::string& path, uint16_t mode);
  // Writes pending bytes and closes the file.
  void Close();
  bool IsOpen() const { return open_; }
  const std::string& GetFileName() const { return name_; }

 private:
  std::string name_;
  bool open_ = false;
};
