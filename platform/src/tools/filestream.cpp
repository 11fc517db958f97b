/*
 * Connects a stream to a disk file by opening a KtFileLockBytes and handing it to the stream base.
 */
#include "tools/filestream.h"

#include "tools/filelockbytes.h"

KtFileStream::KtFileStream() = default;

KtFileStream::KtFileStream(const String& path, uint16_t mode) { Open(path, mode); }

KtFileStream::~KtFileStream() { Close(); }

bool KtFileStream::Open(const String& path, uint16_t mode) {
  Close();
  KtErrCode error = ktlb::kOk;
  pyx::ORef<KtFileLockBytes> file(new KtFileLockBytes(std::string(path.GetView()), mode, &error));
  name_ = path;
  SetLockBytes(error ? nullptr : file.get());
  // The file may have fallen back to reading only, so the answer comes from it and not from the
  // requested mode.
  SetWritable(error == ktlb::kOk && file->IsWritable());
  open_ = error == ktlb::kOk;
  if (error) SetError(error);
  return open_;
}

void KtFileStream::Close() {
  SetLockBytes(nullptr);  // writes pending bytes first
  SetWritable(false);
  open_ = false;
}
