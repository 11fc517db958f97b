/*
 * Turns paths and names into row ids and hands the work to the shared StoreCore. Creating and
 * removing go through locate, which validates the arguments and resolves the parent directory, and
 * then act on the pair of parent id and UTF-8 key. Iteration runs on batches kept in the iterator:
 * begin loads the first, and next loads another when the current one is used up.
 */
#include "hpf/storedirectory.h"

#include "hpf/store_core.h"
#include "hpf/store_schema.h"
#include "hpf/store_stream.h"

namespace {

constexpr size_t kBatch = 256;

bool validMode(uint16_t mode) { return mode >= hpf::kModeRead && mode <= hpf::kModeReadWrite; }

// The stored form (UTF-8) of a name; false when the name holds an unpaired
// surrogate, which has no lossless UTF-8 form.
bool storedName(std::u16string_view name, std::string* out) {
  // A high surrogate must be followed directly by a low one, and the pair is skipped together; a
  // low one met on its own is therefore unpaired.
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  *out = kbu::OUString(name).toUtf8();
  return true;
}

}  // namespace

HpfStoreDirectory::HpfStoreDirectory(pyx::ORef<hpf::StoreCore> core, int64_t id)
    : core_(std::move(core)), id_(id) {}

HpfStoreDirectory::~HpfStoreDirectory() = default;

// Walks the path from this directory, one lookup per part, with *id as the current parent. For
// "a/b" it looks up "a" under id_, then "b" under the id found. An empty path gives id_ itself; a
// leading or doubled slash gives an empty part and is refused.
KtErrCode HpfStoreDirectory::resolve(const kbu::OUString& path, int64_t* id) const {
  *id = id_;
  std::u16string_view rest = path.view();
  while (!rest.empty()) {
    size_t slash = rest.find(u'/');
    std::u16string_view part = rest.substr(0, slash);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    std::string name;
    if (part.empty() || !storedName(part, &name)) return ktlb::kErrInvalidArg;
    // A trailing slash leaves nothing in rest, which would end the loop as if the path were
    // complete, so it is refused here.
    if (slash != std::u16string_view::npos && rest.empty()) return ktlb::kErrInvalidArg;
    int64_t kind = 0;
    KtErrCode rc = core_->lookup(*id, name, id, &kind);
    if (rc != ktlb::kOk) return rc;
    // A stream in the middle of a path is reported like a missing directory.
    if (kind != hpf::kKindDirectory) return ktlb::kErrNotFound;
  }
  return ktlb::kOk;
}

KtErrCode HpfStoreDirectory::locate(const kbu::OUString& path, const kbu::OUString& name,
                                     uint16_t mode, std::string* key, int64_t* parent) const {
  if (!validMode(mode) || !storedName(name.view(), key)) return ktlb::kErrInvalidArg;
  return resolve(path, parent);
}

KtErrCode HpfStoreDirectory::createDirectory(HpfStoreDirectoryRef& dir, const kbu::OUString& path,
                                             const kbu::OUString& name, uint16_t mode) {
  dir.clear();
  std::string key;
  int64_t parent = 0;
  KtErrCode rc = locate(path, name, mode, &key, &parent);
  if (rc != ktlb::kOk) return rc;
  int64_t id = 0, kind = 0;
  rc = core_->lookup(parent, key, &id, &kind);
  // A stream already holds this name, so no directory can be opened or made under it.
  if (rc == ktlb::kOk && kind != hpf::kKindDirectory) return ktlb::kErrInvalidArg;
  // Only a missing entry opened with write access is created; without it kErrNotFound goes back to
  // the caller.
  if (rc == ktlb::kErrNotFound && (mode & hpf::kModeWrite)) {
    rc = core_->readOnly() ? ktlb::kErrReadOnly : core_->makeDirectory(parent, key, &id);
  }
  if (rc != ktlb::kOk) return rc;
  dir = new HpfStoreDirectory(core_, id);
  return ktlb::kOk;
}

KtErrCode HpfStoreDirectory::createLockBytes(KtLockBytesRef& bytes, const kbu::OUString& path,
                                             const kbu::OUString& name, uint16_t mode) {
  bytes.clear();
  std::string key;
  int64_t parent = 0;
  KtErrCode rc = locate(path, name, mode, &key, &parent);
  if (rc != ktlb::kOk) return rc;
  if (!(mode & hpf::kModeWrite)) {
    std::vector<uint8_t> snapshot;
    rc = core_->readStream(parent, key, &snapshot);
    if (rc == ktlb::kOk) bytes = new hpf::StoreStream(core_, std::move(snapshot));
    return rc;
  }
  // Whether the stream exists decides if the new handle starts dirty, and so whether closing it
  // unwritten still creates the stream.
  bool exists = false;
  rc = core_->probeForWrite(parent, key, &exists);
  if (rc == ktlb::kOk) bytes = new hpf::StoreStream(core_, parent, std::move(key), exists);
  return rc;
}

KtErrCode HpfStoreDirectory::remove(const kbu::OUString& path, const kbu::OUString& name) {
  std::string key;
  int64_t parent = 0;
  // The mode serves only to pass the check in locate.
  KtErrCode rc = locate(path, name, hpf::kModeWrite, &key, &parent);
  if (rc != ktlb::kOk) return rc;
  return core_->removeEntry(parent, key);
}

KtErrCode HpfStoreDirectory::fetch(HpfStoreIterator& it, const std::string* after) const {
  std::vector<hpf::ListItem> items;
  KtErrCode rc = core_->list(id_, after, kBatch, &items);
  it.batch_.clear();
  it.pos_ = 0;
  it.more_ = false;
  if (rc != ktlb::kOk) return rc;
  // A full batch may have successors. With exactly 256 entries one more fetch runs and comes back
  // empty, which ends the iteration.
  it.more_ = items.size() == kBatch;
  it.batch_.reserve(items.size());
  // Braced initializers are evaluated left to right, so the name is converted before it is moved
  // from.
  for (auto& item : items)
    it.batch_.push_back({kbu::OUString::fromUtf8(item.name), std::move(item.name), item.directory});
  return ktlb::kOk;
}

KtErrCode HpfStoreDirectory::begin(HpfStoreIterator& it) const {
  it.batch_.clear();
  it.pos_ = 0;
  it.more_ = false;
  KtErrCode rc = core_->isDirectory(id_);
  if (rc != ktlb::kOk) return rc;
  return fetch(it, nullptr);
}

KtErrCode HpfStoreDirectory::next(HpfStoreIterator& it) const {
  if (!it.isValid()) return ktlb::kOk;
  if (++it.pos_ < it.batch_.size() || !it.more_) return ktlb::kOk;
  // The key is moved out first because fetch clears the batch that holds it. Continuing after a
  // name instead of a count needs no position kept in the store.
  std::string last = std::move(it.batch_.back().key);
  return fetch(it, &last);
}
