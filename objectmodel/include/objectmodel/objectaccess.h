// ICxObjectAccess: the operations of a record container and of every access
// layer stacked on one; ICxModifiedListener: the change callbacks that a
// container, and every layer that passes changes on, sends to its listeners.
//
// Failure: a write that the store refused answers its error code
// (UpdateProperties, RemoveRecord) or no record (CreateRecord); the record in
// memory then stays as it is in the store.
//
// Thread safety: as the implementing container or layer says (see
// CxObjectContainer).
#pragma once

#include <cstdint>

#include "kbu/oustring.h"
#include "objectmodel/requestvalues.h"
#include "tools/lockbytes.h"
#include "tools/ptrarr.h"

class CxContainerObject;
class CxObjectIterator;

class ICxModifiedListener {
 public:
  // After a record's values changed and the record was written. `oldRecord`
  // is a copy of the record before the change, owned by the sender and
  // destroyed once every listener was called; the two lists hold each
  // changed property with its previous and its new value.
  virtual void ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record,
                              const CxPropertyValueList& oldValues, const CxPropertyValueList& newValues) = 0;
  // After a record was created (or a removed one revived) and written.
  virtual void ObjectCreated(CxContainerObject* record) = 0;
  // When a record was removed; the record object is still valid.
  virtual void ObjectRemoved(CxContainerObject* record) = 0;

 protected:
  ~ICxModifiedListener() = default;
};

class ICxObjectAccess {
 public:
  virtual ~ICxObjectAccess() = default;

  // Give every entry whose accessor position is still 65535 the position of
  // its name.
  virtual void TranslatePropertyValues(CxPropertyValueList& values) const = 0;
  virtual void TranslatePropertyNames(CxPropertyNameList& names) const = 0;
  virtual void AddModifiedListener(ICxModifiedListener* listener) = 0;
  virtual void RemoveModifiedListener(ICxModifiedListener* listener) = 0;
  // Writes `values` into `record`, addressed by the caller as `uid`; `mode`
  // belongs to the filters of the layers. 0 or the store's error code.
  virtual KtErrCode UpdateProperties(const kbu::OUString& uid, CxContainerObject* record,
                                     CxPropertyValueList& values, short mode) = 0;
  // The new (or existing) record; null when none was created.
  virtual CxContainerObject* CreateRecord(CxPropertyValueList& values) = 0;
  // 0 or the store's error code.
  virtual KtErrCode RemoveRecord(const kbu::OUString& uid, CxContainerObject* record) = 0;
  // Appends the values of the named properties of `record` (of all when
  // `names` is empty).
  virtual void GetProperties(const CxContainerObject* record, CxPropertyNameList& names,
                             CxPropertyValueList& values) const = 0;
  // A new iterator over the records; the caller owns it.
  virtual CxObjectIterator* CreateObjectIterator(const CxPropertySetQuery& query) = 0;
  // The uid under which the record is presented: its "Uid".
  virtual unsigned char GetUidOfLeadingObject(const CxContainerObject* record, kbu::OUString& uid);

  // Translates the names of property queries as a name list.
  void TranslatePropertyQueries(CxMappedPropertyList<CxPropertyQuery>& queries) const;
};

// The listeners of an access, in the order they were added; does not own
// them. The same listener may be added twice.
class CxModifiedListenerList : public KtPtrarrPlain {
 public:
  CxModifiedListenerList() : KtPtrarrPlain(0, 5) {}
  virtual ~CxModifiedListenerList() = default;
  // Appends `listener`.
  virtual void AddModifiedListener(ICxModifiedListener* listener);
  // Removes every entry equal to `listener`.
  virtual void RemoveModifiedListener(ICxModifiedListener* listener);

  ICxModifiedListener* GetListener(uint16_t pos) const { return static_cast<ICxModifiedListener*>(GetObject(pos)); }
};

// Deletes the entries of `a` that have an entry in `b` with the same
// accessor position and an equal value, together with that entry of `b`.
void RemoveEqualProperties(CxPropertyValueList& a, CxPropertyValueList& b);
