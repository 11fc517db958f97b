// Damaged store files: the input patches bytes of a sound store file (or,
// with a leading 0xFF, is the whole file). Opening must answer 0 or 3861 and
// never crash; after 3861 a rebuild in place must succeed and give a store
// that opens; every store that opens must be walkable and readable.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hpf/storefile.h"

namespace {

// Never destroyed, so that the exit handler that removes it can still read it.
const std::string& workDir() {
  static const std::string* dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "cxstorefuzz-XXXXXX").string();
    auto* d = new std::string(mkdtemp(t.data()));
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(workDir(), ec);
    });
    return d;
  }();
  return *dir;
}

kbu::OUString name(const std::string& s) { return kbu::OUString::fromUtf8(s); }

void writeStream(HpfStoreDirectory& dir, const std::string& n, size_t size) {
  KtLockBytesRef lb;
  dir.createLockBytes(lb, kbu::OUString(), name(n), hpf::kModeWrite);
  std::string bytes(size, static_cast<char>('a' + size % 26));
  size_t w;
  lb->WriteAt(0, bytes.data(), bytes.size(), &w);
}

// A small sound store: a few directories, streams with and without overflow
// pages, removed entries (free pages).
const std::string& templateImage() {
  static const std::string image = [] {
    std::string path = workDir() + "/template.db";
    {
      HpfStoreFile f;
      f.setDurability(HpfDurability::Normal);
      f.initialize(path, 3, 1024);
      auto root = f.getRootDirectory();
      for (int d = 0; d < 3; ++d) {
        HpfStoreDirectoryRef dir;
        root->createDirectory(dir, kbu::OUString(), name("dir" + std::to_string(d)), 3);
        for (int i = 0; i < 25; ++i) writeStream(*dir, std::to_string(i + 5), 50 + i * 97);
        dir->remove(kbu::OUString(), name("7"));
      }
      writeStream(*root, "Options", 300);
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return image;
}

void walk(HpfStoreDirectory& dir, int depth) {
  HpfStoreIterator it;
  for (dir.begin(it); it.isValid(); dir.next(it)) {
    if (it.isDirectory() && depth < 8) {
      HpfStoreDirectoryRef sub;
      if (dir.createDirectory(sub, kbu::OUString(), it.getName(), 1) == ktlb::kOk)
        walk(*sub, depth + 1);
    } else {
      KtLockBytesRef lb;
      if (dir.createLockBytes(lb, kbu::OUString(), it.getName(), 1) == ktlb::kOk) {
        char buf[256];
        size_t n;
        lb->ReadAt(0, buf, sizeof buf, &n);
      }
    }
  }
}

void removeAll(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != "template.db") std::filesystem::remove(e.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string image;
  if (size > 0 && data[0] == 0xFF) {
    image.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    image = templateImage();
    // Patches of (offset: 3 bytes, length: 1 byte, bytes).
    for (size_t i = 0; i + 4 <= size;) {
      size_t off = (size_t(data[i]) << 16 | size_t(data[i + 1]) << 8 | data[i + 2]) % image.size();
      size_t len = data[i + 3];
      i += 4;
      for (size_t k = 0; k < len && i < size; ++k, ++i) image[(off + k) % image.size()] = char(data[i]);
    }
  }
  const std::string path = workDir() + "/store.db";
  removeAll(workDir());
  {
    std::ofstream out(path, std::ios::binary);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
  }
  HpfStoreFile f;
  KtErrCode rc = f.initialize(path, 3, 1024);
  if (rc == ktlb::kErrRebuild) {
    if (HpfStoreFile::rebuildInPlace(path) != ktlb::kOk) __builtin_trap();
    rc = f.initialize(path, 3, 1024);
    if (rc != ktlb::kOk) __builtin_trap();
  }
  if (rc == ktlb::kOk) walk(*f.getRootDirectory(), 0);
  else if (rc != ktlb::kErrUnsupported) __builtin_trap();
  return 0;
}
