// CxRestrictor: the rights policy of a rights layer (CxRestrictedAccess,
// accesslayers.h). It computes the access mode of the session on a record
// (accessmode.h), blanks what the session may not read (the entry stays,
// with the void value), drops what it may not write, and decides whether the
// session may create or remove records. It is a change listener too: the
// rights layer hands it every change notification first.
//
// CxRestrictedMembers: per record class, the members that stay writeable
// under restricted rights, which the client layer and the schedule-item
// restrictor consult.
//
// Records are read as the filters read them (propertyfilter.h).
//
// Thread safety: restrictors keep the state that change notifications update
// (rights, administrator flags) under a lock or in atomics, since the
// notifications of the "Resources" container may arrive from another data
// view's job thread. The cache of restricted members is guarded by its own
// mutex.
#pragma once

#include <memory>
#include <vector>

#include "objectmodel/objectaccess.h"
#include "objectmodel/strings.h"
#include "pyx/mutex.h"

class CxObjectClassBase;

class CxRestrictedMembers {
 public:
  // The lists of `recordClass`: for a class derived from CxScheduleItem, A,
  // B and C hold the names of its restricted members (accessors with flag 4,
  // from the last to the first), and for a class derived from CxTask C also
  // "CompletionPercentage" and "CompletionDate"; other classes have three
  // empty lists.
  explicit CxRestrictedMembers(CxObjectClassBase& recordClass);
  CxRestrictedMembers(const CxRestrictedMembers&) = delete;
  CxRestrictedMembers& operator=(const CxRestrictedMembers&) = delete;

  // By write level (mode & 3): 1 list B, 2 list C, 3 the empty list (a caller
  // treats level 3 as leave to write every member), 0 list A when `flag` is
  // set and else the empty list.
  const CxStrings& GetWriteable(unsigned short accessMode, bool flag) const;

  CxObjectClassBase& GetRecordClass() const { return rClass; }

  // The empty list: no member at all.
  static const CxStrings _aEmpty;

 private:
  CxObjectClassBase& rClass;
  CxStrings aListA;
  CxStrings aListB;
  CxStrings aListC;
};

// The restricted members of every class asked for so far, kept until the
// module is unloaded.
class CxAllRestrictedMembers {
 public:
  CxAllRestrictedMembers() = default;
  CxAllRestrictedMembers(const CxAllRestrictedMembers&) = delete;
  CxAllRestrictedMembers& operator=(const CxAllRestrictedMembers&) = delete;

  // The entry of exactly `recordClass`, made on the first request.
  const CxRestrictedMembers& Get(CxObjectClassBase& recordClass);

 private:
  pyx::OMutex aMutex;
  std::vector<std::unique_ptr<CxRestrictedMembers>> aEntries;  // guarded by aMutex
};

class CxRestrictor : public ICxModifiedListener {
 public:
  CxRestrictor() = default;
  CxRestrictor(const CxRestrictor&) = delete;
  CxRestrictor& operator=(const CxRestrictor&) = delete;
  virtual ~CxRestrictor() = default;

  // The session's access mode on `record`.
  virtual unsigned short GetAccessMode(const CxContainerObject* record) = 0;
  // Reduces a write to `record` (null: a new record, mode 1).
  virtual void RemoveForbiddenWriteProperties(const CxContainerObject* record, CxPropertyValueList& values,
                                              short mode) = 0;
  // Blanks what the session may not read of `record`.
  virtual void RemoveForbiddenReadProperties(const CxContainerObject* record, CxPropertyValueList& values) = 0;
  virtual bool MayCreateRecord() = 0;
  virtual bool MayRemoveRecord(const CxContainerObject* record) = 0;

  // Whether a creation with these values, as RemoveForbiddenWriteProperties
  // left them, may go ahead; true here.
  virtual bool MayCreateRecordWith(const CxPropertyValueList& values);
  // The rights layer brackets every write it passes on (update, creation
  // with a null record, removal): BeginWrite before the restrictor sees the
  // write, EndWrite after the inner access answered (`written` when it
  // reported success). Calls nest per thread. Nothing here.
  virtual void BeginWrite(const CxContainerObject* record, short mode);
  virtual void EndWrite(bool written);

  // The restricted members of `recordClass` (never null; exact class).
  static const CxRestrictedMembers& GetRestrictedMembers(CxObjectClassBase& recordClass);

  static CxAllRestrictedMembers _aAllRestrictedMembers;
};
