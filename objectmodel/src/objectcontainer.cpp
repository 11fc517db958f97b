/*
 * Holds records of one class in a map keyed by uid and writes each to a store directory, as a
 * stream named after its record number. Creating and updating run under the exclusive records
 * lock: values are set, the record is saved, and only then are listeners told, while a failed save
 * puts the old state back or drops the new instance. RemoveRecord deletes the stream but leaves
 * the record in the map, marked, until CleanUp frees it. Readers and iterators take the same lock
 * shared. The container and record lock flags are separate: the methods that change records don't
 * consult them.
 */
#include "objectmodel/objectcontainer.h"

#include <memory>

#include "containerlock.h"
#include "objectmodel/storedformat.h"
#include "tools/memstream.h"
#include "tools/string.h"

namespace {
// Attempts at a fresh uid before a create gives up.
constexpr int kUidAttempts = 64;

// Record number 12 is stored in the stream "12".
kbu::OUString StreamName(int32_t recordNumber) { return kbu::OUString::valueOf(recordNumber); }

// Looked up once and kept. The position comes from CxContainerObject's table but is used on values
// translated by the record class, so derived classes must have this property at the same position.
unsigned short LastModifiedPos() {
  static const unsigned short pos = CxContainerObject::StaticGetClass().GetAccessorPos(kbu::OUString(u"LastModified"));
  return pos;
}

unsigned short UidPos() {
  static const unsigned short pos = CxContainerObject::StaticGetClass().GetAccessorPos(kbu::OUString(u"Uid"));
  return pos;
}
}  // namespace

CxObjectContainer::CxObjectContainer(const kbu::OUString& name, CxObjectClassBase& recordClass)
    : rRecordClass(recordClass),
      aName(name),
      aLastModified(DateTime::Now()),
      pRecordsLock(std::make_unique<CxContainerLock>()) {
  aRecords.reserve(100);
  // Fills the accessor table, which the translation of names and values depends on.
  rRecordClass.DoInitialize();
}

CxObjectContainer::CxObjectContainer(const kbu::OUString& name, const HpfStoreDirectoryRef& directory,
                                     CxObjectClassBase& recordClass)
    : CxObjectContainer(name, recordClass) {
  // The delegated constructor has finished by now, so the lock and the record class are ready, and
  // the destructor runs should Open throw.
  Open(directory);
}

// The container owns every record in its map, those marked removed included.
CxObjectContainer::~CxObjectContainer() {
  for (auto& [uid, record] : aRecords) DeleteRecord(record);
}

// The caller owns the result. The class check makes the cast below valid; a record class not
// derived from CxContainerObject gives null.
CxContainerObject* CxObjectContainer::NewInstance() const {
  if (!rRecordClass.IsDerivedOf(CxContainerObject::StaticGetClass())) return nullptr;
  void* value = nullptr;
  rRecordClass.Create(nullptr, value);
  return value ? static_cast<CxContainerObject*>(rRecordClass.ObjectFromValue(value)) : nullptr;
}

// Goes through the record's own class, not rRecordClass, and hands Delete the value pointer, which
// is what it expects instead of the object pointer.
void CxObjectContainer::DeleteRecord(CxContainerObject* record) const {
  CxObjectClassBase& cls = record->GetClass();
  cls.Delete(cls.ValueFromObject(record));
}

// Callbacks run with aListenerMutex held, and for the callers here under the exclusive records
// lock too, so they should be short. A listener added by a callback is not in the snapshot and is
// first called for the next event.
template <class F>
void CxObjectContainer::NotifyListeners(F&& call) {
  pyx::OGuard guard(aListenerMutex);
  // From the last listener to the first; a listener that a callback removed
  // is not called any more.
  std::vector<ICxModifiedListener*> snapshot;
  for (uint16_t i = 0; i < aListeners.Count(); ++i) snapshot.push_back(aListeners.GetListener(i));
  // With listeners A, B, C the order is C, B, A. If C removes B, the position check skips B, whose
  // pointer may be dead by then.
  for (size_t i = snapshot.size(); i-- > 0;)
    if (aListeners.GetPos(snapshot[i]) != kPtrarrNone) call(snapshot[i]);
}

void CxObjectContainer::TranslatePropertyValues(CxPropertyValueList& values) const {
  rRecordClass.TranslatePropertyValues(values);
}

void CxObjectContainer::TranslatePropertyNames(CxPropertyNameList& names) const {
  rRecordClass.TranslatePropertyNames(names);
}

void CxObjectContainer::AddModifiedListener(ICxModifiedListener* listener) {
  pyx::OGuard guard(aListenerMutex);
  aListeners.AddModifiedListener(listener);
}

void CxObjectContainer::RemoveModifiedListener(ICxModifiedListener* listener) {
  pyx::OGuard guard(aListenerMutex);
  aListeners.RemoveModifiedListener(listener);
}

KtErrCode CxObjectContainer::UpdateProperties(const kbu::OUString&, CxContainerObject* record,
                                              CxPropertyValueList& values, short) {
  return UpdateProperties_Impl(record, values);
}

// Only marks the record, so pointers to it stay good until CleanUp.
KtErrCode CxObjectContainer::RemoveRecord(const kbu::OUString&, CxContainerObject* record) {
  return RemoveRecord_Impl(record, 1);
}

void CxObjectContainer::GetProperties(const CxContainerObject* record, CxPropertyNameList& names,
                                      CxPropertyValueList& values) const {
  CxSharedGuard guard(*pRecordsLock);
  record->GetPropertyValues(values, &names);
}

// The caller owns the iterator and should delete it soon, as it holds the records lock for its
// whole life.
CxObjectIterator* CxObjectContainer::CreateObjectIterator(const CxPropertySetQuery&) {
  return new CxObjectIterator(*this);
}

// Also finds records marked removed, so check bRemoved. The record still belongs to the container
// and is no longer protected by the lock after the return.
CxContainerObject* CxObjectContainer::GetObject(const kbu::OUString& uid) const {
  CxSharedGuard guard(*pRecordsLock);
  auto it = aRecords.find(uid);
  return it == aRecords.end() ? nullptr : it->second;
}

// Includes records marked removed: 5 records of which 2 are removed count as 5 until CleanUp, then
// as 3.
uint32_t CxObjectContainer::Count() const {
  CxSharedGuard guard(*pRecordsLock);
  return static_cast<uint32_t>(aRecords.size());
}

// Lets a caller walk the records without holding the lock. These are the container's own pointers,
// not copies, and include records marked removed.
std::vector<CxContainerObject*> CxObjectContainer::SnapshotRecords() const {
  CxSharedGuard guard(*pRecordsLock);
  std::vector<CxContainerObject*> records;
  records.reserve(aRecords.size());
  for (const auto& [uid, record] : aRecords) records.push_back(record);
  return records;
}

void CxObjectContainer::Touch() {}

// Needs the exclusive lock held by the caller, and values whose handles are already translated,
// since both lookups go by handle. The caller's list gains a LastModified entry if it had none.
void CxObjectContainer::SetProperties(CxContainerObject* record, CxPropertyValueList& values,
                                      CxPropertyValueList* newValues, CxPropertyValueList* oldValues, bool keepUid) {
  const unsigned short lastModified = LastModifiedPos();
  if (!values.GetValue(lastModified)) {
    // Stored in UTC: 14:00 local time at an offset of two hours ahead becomes 12:00.
    const DateTime nowUtc = DateTime::Now() - Time::GetUTCOffset();
    values.AddValue(kbu::OUString(u"LastModified"), CxAny(&nowUtc, DateTime_GetPropertyType()));
    // AddValue fills in name and value only, so the handle is set on the entry just appended.
    // Without it a second pass over the list would not find the entry and would add another.
    values.GetObject(values.Count() - 1)->nHandle = lastModified;
  }
  const unsigned short uid = UidPos();
  // The uid is the record's key in the map; changing it in the record alone would leave it filed
  // under the old one. The entry is left out of a copy, and the caller's list keeps it.
  if (keepUid && values.GetValue(uid)) {
    CxPropertyValueList filtered;
    for (unsigned short i = 0; i < values.Count(); ++i)
      if (values.GetObject(i)->nHandle != uid) filtered.Append(*values.GetObject(i));
    record->SetPropertyValues(filtered, newValues, oldValues);
  } else {
    record->SetPropertyValues(values, newValues, oldValues);
  }
  Touch();
}

KtErrCode CxObjectContainer::SaveObject(CxContainerObject* record) {
  if (!xDirectory.is()) return ktlb::kErrNotFound;
  if (record->nRecordNumber < 0) return ktlb::kErrInvalidArg;
  // The record is written to memory first, so that a value the format
  // refuses never reaches the store half written. (Saving may save other
  // records on the way, the layouts of classes saved for the first time, so
  // each save has a stream of its own.)
  KtMemoryStream memory(1024, 1024);
  // The differences against the class defaults: a default instance of the
  // record's own class.
  record->SaveDiffs(record->GetClass().GetDefaults(), memory);
  if (!memory.good()) return memory.GetError();
  // The write position is the length of the data; the buffer may be larger.
  const size_t size = static_cast<size_t>(memory.Tell());
  KtLockBytesRef bytes;
  if (KtErrCode e = xDirectory->createLockBytes(bytes, kbu::OUString(), StreamName(record->nRecordNumber),
                                                hpf::kModeWrite))
    return e;
  CxStorStream stream(bytes.get(), ktstream::kWrite);
  stream.Write(memory.GetData(), size);
  // Flushed before the error is read, so that a failure showing up only when buffered bytes go out
  // is returned too.
  stream.Flush();
  return stream.GetError();
}

KtErrCode CxObjectContainer::UpdateProperties_Impl(CxContainerObject* record, CxPropertyValueList& values) {
  // CreateRecord calls this with the exclusive lock already held, so the lock has to let its owner
  // take it again.
  CxExclusiveGuard guard(*pRecordsLock);
  if (!guard.owns()) return ktlb::kErrLocked;
  // A removed record has no stream any more; writing one would bring it back
  // at the next opening while it stays removed in memory. Only CreateRecord
  // revives it.
  if (record->bRemoved) return ktlb::kErrNotFound;
  // The copy serves twice: to restore the record when saving fails, and as the old state for
  // listeners. It dies on return, so listeners must not keep it.
  std::unique_ptr<CxObject> before(record->Clone());
  auto* copy = static_cast<CxContainerObject*>(before.get());
  CxPropertyValueList newValues, oldValues;
  SetProperties(record, values, &newValues, &oldValues, true);
  if (KtErrCode e = SaveObject(record)) {
    record->SetPropertyValues(*copy);
    return e;
  }
  // An update that yields no new values is saved but not announced.
  if (newValues.Count())
    NotifyListeners([&](ICxModifiedListener* l) { l->ObjectModified(copy, record, oldValues, newValues); });
  return ktlb::kOk;
}

// The uid in the values decides the outcome: an unknown one creates a record, one marked removed
// is revived, and a live one is updated and returned. Null means that nothing was created, revived
// or updated.
CxContainerObject* CxObjectContainer::CreateRecord(CxPropertyValueList& values) {
  CxExclusiveGuard guard(*pRecordsLock);
  if (!guard.owns()) return nullptr;
  // Frees the instance through its class on each early return, until release hands it to the map.
  std::unique_ptr<CxContainerObject, void (*)(CxContainerObject*)> instance(
      NewInstance(), [](CxContainerObject* r) {
        if (r) r->GetClass().Delete(r->GetClass().ValueFromObject(r));
      });
  if (!instance) return nullptr;
  // A generated uid never names another record.
  kbu::OUString generated = CreateUID();
  for (int i = 1; aRecords.count(generated); ++i) {
    // The uid made before the loop counts as the first attempt, so creation gives up when the 64th
    // is taken as well.
    if (i == kUidAttempts) return nullptr;
    generated = CreateUID();
  }
  instance->aUid = generated;
  // Applied after the generated uid, so a Uid among the values replaces it. That is why the map is
  // searched again below.
  SetProperties(instance.get(), values, nullptr, nullptr);

  auto it = aRecords.find(instance->aUid);
  if (it != aRecords.end()) {
    CxContainerObject* existing = it->second;
    // Announced as a modification, not a creation. The values already carry the LastModified entry
    // added above, so both passes use one time.
    if (!existing->bRemoved) return UpdateProperties_Impl(existing, values) ? nullptr : existing;
    // Revive the removed record under its old number, with the values laid
    // over its old ones.
    std::unique_ptr<CxObject> before(existing->Clone());
    existing->bRemoved = 0;
    SetProperties(existing, values, nullptr, nullptr);
    if (SaveObject(existing)) {
      existing->SetPropertyValues(*before);
      existing->bRemoved = 1;
      return nullptr;
    }
    NotifyListeners([&](ICxModifiedListener* l) { l->ObjectCreated(existing); });
    return existing;
  }

  // Negative numbers mark records that can't be saved, so 2147483647 is the last one given out.
  // The unsigned counter can step past it without overflow.
  if (nNextRecordNumber > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  // The counter moves on even if the save fails: that leaves a gap, but no number is used twice.
  instance->nRecordNumber = static_cast<int32_t>(nNextRecordNumber++);
  if (SaveObject(instance.get())) return nullptr;
  CxContainerObject* record = instance.release();
  aRecords.emplace(record->aUid, record);
  NotifyListeners([&](ICxModifiedListener* l) { l->ObjectCreated(record); });
  return record;
}

KtErrCode CxObjectContainer::RemoveRecord_Impl(CxContainerObject* record, unsigned char markOnly) {
  CxExclusiveGuard guard(*pRecordsLock);
  if (!guard.owns()) return ktlb::kErrLocked;
  // The stream goes first: when the store refuses, the record stays as it is.
  if (xDirectory.is() && record->nRecordNumber >= 0) {
    const KtErrCode e = xDirectory->remove(kbu::OUString(), StreamName(record->nRecordNumber));
    // A missing stream counts as removed, so a record whose stream is already gone can still be
    // marked or freed.
    if (e && e != ktlb::kErrNotFound) return e;
  }
  // Told while the record is still whole and in the map, so listeners can read it.
  NotifyListeners([&](ICxModifiedListener* l) { l->ObjectRemoved(record); });
  if (markOnly) {
    record->bRemoved = 1;
    return ktlb::kOk;
  }
  auto it = aRecords.find(record->aUid);
  // Erases only the entry that holds this very record, not another one under the same uid. Has to
  // come before DeleteRecord, which ends the life of aUid.
  if (it != aRecords.end() && it->second == record) aRecords.erase(it);
  DeleteRecord(record);
  return ktlb::kOk;
}

// Frees the marked records for good; pointers to them from GetObject or SnapshotRecords are
// dangling afterwards.
void CxObjectContainer::CleanUp() {
  CxExclusiveGuard guard(*pRecordsLock);
  if (!guard.owns()) return;
  for (auto it = aRecords.begin(); it != aRecords.end();) {
    if (it->second->bRemoved) {
      DeleteRecord(it->second);
      // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
      it = aRecords.erase(it);
    } else {
      ++it;
    }
  }
}

// The container can be locked only while no record is, and a record only while the container
// isn't. A refusal returns false at once instead of waiting.
bool CxObjectContainer::TryToLock() {
  std::lock_guard lock(aLockFlagsMutex);
  if (nLockedRecords || bLocked) return false;
  bLocked = 1;
  return true;
}

void CxObjectContainer::Unlock() {
  std::lock_guard lock(aLockFlagsMutex);
  bLocked = 0;
}

bool CxObjectContainer::TryToLockObject(CxContainerObject* record) {
  std::lock_guard lock(aLockFlagsMutex);
  if (bLocked || record->bLocked) return false;
  record->bLocked = 1;
  ++nLockedRecords;
  return true;
}

void CxObjectContainer::UnlockObject(CxContainerObject* record) {
  std::lock_guard lock(aLockFlagsMutex);
  // Keeps nLockedRecords equal to the number of locked records: unlocking twice doesn't count down
  // twice.
  if (!record->bLocked) return;
  record->bLocked = 0;
  --nLockedRecords;
}

CxObjectIterator::CxObjectIterator(const CxObjectContainer& container) : rContainer(container) {
  // Taken before the map is read and held until destruction, because a writer could invalidate
  // both positions. The container must outlive the iterator.
  rContainer.pRecordsLock->LockShared();
  aPos = rContainer.aRecords.begin();
  aEnd = rContainer.aRecords.end();
}

CxObjectIterator::~CxObjectIterator() { rContainer.pRecordsLock->UnlockShared(); }
