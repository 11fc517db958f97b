// Opening a record container: the store-format versions, loading every
// record, and rewriting them when the directory was written in another
// store-format version.

#include <limits>

#include "containerlock.h"
#include "objectmodel/formatmanager.h"
#include "objectmodel/objectcontainer.h"
#include "objectmodel/storedformat.h"

namespace {
// The store-format version of the "FormatManager" container's own directory.
constexpr uint32_t kFixedFormatManagerVersion = 4;

// A record stream name: a canonical decimal number (no sign, no leading
// zero) that fits a record number.
bool RecordNumberOf(const kbu::OUString& name, int32_t& number) {
  const int32_t len = name.getLength();
  if (len == 0 || len > 10 || (len > 1 && name[0] == u'0')) return false;
  int64_t n = 0;
  for (int32_t i = 0; i < len; ++i) {
    if (name[i] < u'0' || name[i] > u'9') return false;
    n = n * 10 + (name[i] - u'0');
  }
  if (n > std::numeric_limits<int32_t>::max()) return false;
  number = static_cast<int32_t>(n);
  return true;
}
}  // namespace

void CxObjectContainer::Open(const HpfStoreDirectoryRef& directory) {
  xDirectory = directory;
  if (!xDirectory.is()) {
    nOpenError = ktlb::kErrNotFound;
    return;
  }
  const kbu::OUString metadata(u"metadata");
  uint32_t current = kFixedFormatManagerVersion;
  uint32_t stored = kFixedFormatManagerVersion;
  if (aName != kbu::OUString(u"FormatManager")) {
    current = CxFormatManager::GetCurrentVersion();
    KtLockBytesRef bytes;
    if (!xDirectory->createLockBytes(bytes, kbu::OUString(), metadata, hpf::kModeRead)) {
      // Missing or shorter than four bytes: version 4.
      KtStream in(bytes.get(), ktstream::kRead);
      uint32_t version = 0;
      in >> version;
      if (in.good()) stored = version;
    }
  }
  LoadRecords(stored, current);

  // Written at every opening; not after a failed rewrite, so that the next
  // opening tries it again.
  if (nOpenError) return;
  KtLockBytesRef bytes;
  KtErrCode e = xDirectory->createLockBytes(bytes, kbu::OUString(), metadata, hpf::kModeWrite);
  if (!e) {
    CxStorStream out(bytes.get(), ktstream::kWrite);
    out << current;
    out.Flush();
    e = out.GetError();
  }
  if (e) nOpenError = e;
}

void CxObjectContainer::LoadRecords(uint32_t storedVersion, uint32_t currentVersion) {
  CxExclusiveGuard guard(*pRecordsLock);
  const bool rewrite = storedVersion != currentVersion;
  HpfStoreIterator it;
  KtErrCode e = xDirectory->begin(it);
  for (; !e && it.isValid(); e = xDirectory->next(it)) {
    const kbu::OUString name = it.getName();
    int32_t number = 0;
    if (!it.isStream() || name == kbu::OUString(u"1") || !RecordNumberOf(name, number)) continue;
    if (static_cast<uint32_t>(number) >= nNextRecordNumber) nNextRecordNumber = static_cast<uint32_t>(number) + 1;

    KtLockBytesRef bytes;
    CxContainerObject* record = nullptr;
    if (!xDirectory->createLockBytes(bytes, kbu::OUString(), name, hpf::kModeRead)) {
      record = NewInstance();
      if (record) {
        record->nRecordNumber = number;
        KtStream in(bytes.get(), ktstream::kRead);
        record->LoadDiffs(in);
        if (!in.good()) {
          DeleteRecord(record);
          record = nullptr;
        }
      }
    }
    if (!record) {
      // Kept as it is in the store, and reported.
      aUnreadable.push_back(name);
      continue;
    }
    // The first record of a uid wins; the stream of a second one stays.
    if (!aRecords.emplace(record->aUid, record).second) {
      DeleteRecord(record);
      continue;
    }
    if (rewrite)
      if (KtErrCode w = SaveObject(record); w && !nOpenError) nOpenError = w;
  }
  if (e && !nOpenError) nOpenError = e;
}
