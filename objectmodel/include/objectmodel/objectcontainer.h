// CxObjectContainer: the records of one kind in one directory of the
// structured store: one stream per record, named by its record number in
// decimal, in the difference form against a default instance of its class,
// plus a stream "metadata" holding the store-format version in which the
// directory was last written (see docs/stored-format.md).
//
// Opening loads every record into memory; from then on the records in memory
// are the truth, every change is written to the record's stream at once and
// announced to the listeners, from the last listener added to the first.
//
// Locks:
// - aRecordsLock, a reader-writer lock, guards the record map, the record
//   numbers and every record's values and flags. Iterators, lookups and reads
//   hold it shared (an iterator from its creation to its deletion); creating,
//   changing, removing and purging records, and the notifications they send,
//   hold it exclusively. The thread that holds it exclusively may take it
//   again, shared or exclusively (listeners may read and write from their
//   callbacks). A thread that holds it shared only cannot write: such a write
//   fails with ktlb::kErrLocked rather than wait for itself.
// - aListenerMutex guards the listener list; notifications run under it, so a
//   listener removed by another thread is never called afterwards.
// - aLockFlagsMutex guards the record and container locks of the data view.
// Lock order: aRecordsLock, then aListenerMutex.
//
// Failure: a record that cannot be read whole at opening is not entered, its
// stream stays untouched and it is listed by GetUnreadableStreams(). A store
// failure of an operation is answered to its caller and leaves the record in
// memory as it is in the store; store failures while opening are kept in
// GetOpenError().
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "hpf/storedirectory.h"
#include "objectmodel/containerobject.h"
#include "objectmodel/objectaccess.h"
#include "pyx/mutex.h"
#include "tools/datetime.h"
#include "tools/stream.h"

class CxContainerLock;

// A platform stream over the byte container of one store stream; writable
// when `mode` has bit 2. Flush commits what was written to the store stream
// and records the store's failure in the stream's error state.
class CxStorStream : public KtStream {
 public:
  CxStorStream(KtLockBytes* lockBytes, uint16_t mode) : KtStream(lockBytes, mode, 1024) {}
};

class CxObjectContainer : public ICxObjectAccess {
 public:
  // Opens the container `name` over `directory` with records of
  // `recordClass` (a class derived from CxContainerObject).
  CxObjectContainer(const kbu::OUString& name, const HpfStoreDirectoryRef& directory, CxObjectClassBase& recordClass);
  CxObjectContainer(const CxObjectContainer&) = delete;
  CxObjectContainer& operator=(const CxObjectContainer&) = delete;
  // Deletes every record, without writing or telling anyone.
  ~CxObjectContainer() override;

  void TranslatePropertyValues(CxPropertyValueList& values) const override;
  void TranslatePropertyNames(CxPropertyNameList& names) const override;
  void AddModifiedListener(ICxModifiedListener* listener) override;
  void RemoveModifiedListener(ICxModifiedListener* listener) override;
  // The container ignores `uid` and `mode`.
  KtErrCode UpdateProperties(const kbu::OUString& uid, CxContainerObject* record, CxPropertyValueList& values,
                             short mode) override;
  // A new record from `values`, or the record whose "Uid" the values name: a
  // removed one is revived (ObjectCreated), a live one updated
  // (ObjectModified). A generated uid never names an existing record.
  CxContainerObject* CreateRecord(CxPropertyValueList& values) override;
  // Marks the record removed (it stays in memory until CleanUp) and removes
  // its stream.
  KtErrCode RemoveRecord(const kbu::OUString& uid, CxContainerObject* record) override;
  void GetProperties(const CxContainerObject* record, CxPropertyNameList& names,
                     CxPropertyValueList& values) const override;
  // Over all records, removed ones included; the query is not consulted.
  CxObjectIterator* CreateObjectIterator(const CxPropertySetQuery& query) override;

  // The record with `uid`, removed ones included; null when none. The record
  // stays valid until it is purged.
  virtual CxContainerObject* GetObject(const kbu::OUString& uid) const;

  // The number of records in memory, removed ones included.
  uint32_t Count() const;
  const kbu::OUString& GetName() const { return aName; }
  CxObjectClassBase& GetRecordClass() const { return rRecordClass; }
  // The local date and time at which the container was opened.
  const DateTime& GetLastModified() const { return aLastModified; }

  // Writes `values` into `record` (an update never changes its "Uid"),
  // writes the record, and tells the listeners when something changed. A
  // record marked removed is not changed (ktlb::kErrNotFound).
  KtErrCode UpdateProperties_Impl(CxContainerObject* record, CxPropertyValueList& values);
  // Removes the record's stream and tells the listeners; then marks the
  // record removed (`markOnly`) or deletes it.
  KtErrCode RemoveRecord_Impl(CxContainerObject* record, unsigned char markOnly);
  // Deletes the records marked removed.
  void CleanUp();
  // Writes `record` to its stream.
  KtErrCode SaveObject(CxContainerObject* record);

  // The data view's container and record locks (flags only).
  bool TryToLock();
  void Unlock();
  bool TryToLockObject(CxContainerObject* record);
  // Changes nothing for a record that holds no lock.
  void UnlockObject(CxContainerObject* record);

  // A new record uid: three decimal parts joined by "/" (system ticks, a
  // random number, a process-wide counter), each cut to its last six digits.
  // Thread-safe.
  static kbu::OUString CreateUID();

  // Records that could not be read whole at opening, by stream name.
  const std::vector<kbu::OUString>& GetUnreadableStreams() const { return aUnreadable; }
  uint32_t GetUnreadableCount() const { return static_cast<uint32_t>(aUnreadable.size()); }
  // The first store failure while opening (a stream that could not be
  // rewritten, "metadata" not written); 0 when none.
  KtErrCode GetOpenError() const { return nOpenError; }

 protected:
  // A container not yet opened; Open() opens it.
  CxObjectContainer(const kbu::OUString& name, CxObjectClassBase& recordClass);
  void Open(const HpfStoreDirectoryRef& directory);
  const HpfStoreDirectoryRef& GetDirectory() const { return xDirectory; }
  // Runs after every SetProperties; does nothing here.
  virtual void Touch();
  // Applies `values` to `record`, adding "LastModified" (now, UTC) to the
  // caller's list when it has none. With `keepUid`, "Uid" entries are
  // ignored.
  void SetProperties(CxContainerObject* record, CxPropertyValueList& values, CxPropertyValueList* newValues,
                     CxPropertyValueList* oldValues, bool keepUid = false);
  // The records as they are now (under the shared lock), for walks that
  // write.
  std::vector<CxContainerObject*> SnapshotRecords() const;

 private:
  friend class CxObjectIterator;
  struct Notify;

  void LoadRecords(uint32_t storedVersion, uint32_t currentVersion);
  CxContainerObject* NewInstance() const;
  void DeleteRecord(CxContainerObject* record) const;
  template <class F>
  void NotifyListeners(F&& call);

  std::unordered_map<kbu::OUString, CxContainerObject*> aRecords;  // by "Uid"; owned
  CxModifiedListenerList aListeners;
  HpfStoreDirectoryRef xDirectory;
  CxObjectClassBase& rRecordClass;
  uint32_t nLockedRecords = 0;  // guarded by aLockFlagsMutex
  uint32_t nNextRecordNumber = 5;
  unsigned char bLocked = 0;  // guarded by aLockFlagsMutex
  kbu::OUString aName;
  pyx::OMutex aListenerMutex;
  DateTime aLastModified;
  std::unique_ptr<CxContainerLock> pRecordsLock;
  std::mutex aLockFlagsMutex;
  std::vector<kbu::OUString> aUnreadable;
  KtErrCode nOpenError = ktlb::kOk;
};

// Walks the records of a container in the map's own order, removed ones
// included, holding the container's lock shared from construction to
// destruction. Does not own the records.
class CxObjectIterator {
 public:
  explicit CxObjectIterator(const CxObjectContainer& container);
  CxObjectIterator(const CxObjectIterator&) = delete;
  CxObjectIterator& operator=(const CxObjectIterator&) = delete;
  virtual ~CxObjectIterator();

  bool HasMoreElements() const { return aPos != aEnd; }
  // REQUIRES: HasMoreElements().
  CxContainerObject* Next() { return (aPos++)->second; }

 private:
  const CxObjectContainer& rContainer;
  std::unordered_map<kbu::OUString, CxContainerObject*>::const_iterator aPos, aEnd;
};
