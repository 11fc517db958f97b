// The two kinds of layer of an access chain, both decorators of
// ICxObjectAccess over an inner access and change listeners of it:
// CxPropertyFilterAccess applies a property filter (propertyfilter.h) to
// everything that passes, CxRestrictedAccess a rights restrictor
// (restrictor.h). A layer keeps no state of records; it rewrites value and
// name lists on their way in and out and passes change notifications on to
// its own listeners (live queries and outer layers), the last added first.
//
// CxPropertyFilterAccess (F its filter, I its inner access): writes pass
// F.FilterWriteProperties first (creations with mode 1); reads run
// F.PreFilterReadNames, I.GetProperties, F.PostFilterReadValues with one
// context; names are translated by F, then I. A modification is passed on
// with its new values filtered as a read without name list.
//
// CxRestrictedAccess (R its restrictor): writes keep only the first entry of
// each property (the one a record takes) and are then reduced by
// R.RemoveForbiddenWriteProperties; a creation R refuses returns null, a
// removal it refuses does nothing. Reads blank what R hides and append the
// computed "AccessMode" (handle 403) when asked for; the entry is removed
// from the caller's name list. Every notification goes to R first. Modified
// records are passed on with both value lists reduced to what the session
// may read and with the entries that read the same before and after
// dropped; when the item's visibility may have changed (its "AccessLevel"
// changed, or its "Participants" did and with them the session's access
// mode), the new list holds every property that reads differently now, plus
// "AccessMode". A modification is never turned into a creation or removal.
//
// Reading and writing: a name list that asked only for computed properties
// reads no record property. Records are read as the filters read them
// (propertyfilter.h).
//
// Failure: nothing is reported beyond the inner access's error codes; a
// reduced write is written reduced.
//
// Thread safety: a layer's listener list is guarded by its (recursive)
// mutex, which is held while a notification is passed on, so a listener that
// another thread removes is never called afterwards; a listener removed from
// inside a notification is not called after its removal either. Everything
// else is as the filter, restrictor and inner access allow.
//
// Lifecycle: construction registers the layer with its inner access,
// destruction unregisters it and deletes the filter or restrictor; the inner
// access is not owned and must outlive the layer, and outer layers must be
// destroyed first.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "access/propertyfilter.h"
#include "access/restrictor.h"
#include "objectmodel/objectaccess.h"

// The listener list of a layer under its own mutex.
class CxLayerListeners {
 public:
  void Add(ICxModifiedListener* listener);
  void Remove(ICxModifiedListener* listener);
  bool IsEmpty() const;
  // Calls `call` with every listener, the last added first, holding the
  // mutex; listeners removed meanwhile are skipped.
  template <class F>
  void ForEach(F&& call) {
    std::lock_guard lock(aMutex);
    const std::vector<ICxModifiedListener*> listeners = Snapshot();
    for (size_t i = listeners.size(); i-- > 0;)
      if (Contains(listeners[i])) call(listeners[i]);
  }

 private:
  std::vector<ICxModifiedListener*> Snapshot() const;
  bool Contains(const ICxModifiedListener* listener) const;

  mutable std::recursive_mutex aMutex;
  CxModifiedListenerList aList;
};

class CxPropertyFilterAccess : public ICxModifiedListener, public ICxObjectAccess {
 public:
  // Owns `filter`; `inner` is not owned.
  CxPropertyFilterAccess(ICxObjectAccess* inner, std::unique_ptr<CxPropertyFilter> filter);
  CxPropertyFilterAccess(const CxPropertyFilterAccess&) = delete;
  CxPropertyFilterAccess& operator=(const CxPropertyFilterAccess&) = delete;
  ~CxPropertyFilterAccess() override;

  void ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record, const CxPropertyValueList& oldValues,
                      const CxPropertyValueList& newValues) override;
  void ObjectCreated(CxContainerObject* record) override;
  void ObjectRemoved(CxContainerObject* record) override;

  void AddModifiedListener(ICxModifiedListener* listener) override { aListeners.Add(listener); }
  void RemoveModifiedListener(ICxModifiedListener* listener) override { aListeners.Remove(listener); }
  void TranslatePropertyValues(CxPropertyValueList& values) const override;
  void TranslatePropertyNames(CxPropertyNameList& names) const override;
  KtErrCode UpdateProperties(const kbu::OUString& uid, CxContainerObject* record, CxPropertyValueList& values,
                             short mode) override;
  CxContainerObject* CreateRecord(CxPropertyValueList& values) override;
  KtErrCode RemoveRecord(const kbu::OUString& uid, CxContainerObject* record) override;
  void GetProperties(const CxContainerObject* record, CxPropertyNameList& names,
                     CxPropertyValueList& values) const override;
  CxObjectIterator* CreateObjectIterator(const CxPropertySetQuery& query) override;

  CxPropertyFilter& GetFilter() const { return *pFilter; }
  ICxObjectAccess* GetInner() const { return pInner; }

 private:
  CxLayerListeners aListeners;
  std::unique_ptr<CxPropertyFilter> pFilter;
  ICxObjectAccess* pInner;
};

class CxRestrictedAccess : public ICxModifiedListener, public ICxObjectAccess {
 public:
  // Owns `restrictor`; `inner` is not owned.
  CxRestrictedAccess(ICxObjectAccess* inner, std::unique_ptr<CxRestrictor> restrictor);
  CxRestrictedAccess(const CxRestrictedAccess&) = delete;
  CxRestrictedAccess& operator=(const CxRestrictedAccess&) = delete;
  ~CxRestrictedAccess() override;

  void ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record, const CxPropertyValueList& oldValues,
                      const CxPropertyValueList& newValues) override;
  void ObjectCreated(CxContainerObject* record) override;
  void ObjectRemoved(CxContainerObject* record) override;

  void AddModifiedListener(ICxModifiedListener* listener) override { aListeners.Add(listener); }
  void RemoveModifiedListener(ICxModifiedListener* listener) override { aListeners.Remove(listener); }
  // Forwarded: a written "AccessMode" keeps its handle 65535 and is ignored.
  void TranslatePropertyValues(CxPropertyValueList& values) const override;
  // "AccessMode" gets 403, whatever its handle; then the inner access.
  void TranslatePropertyNames(CxPropertyNameList& names) const override;
  KtErrCode UpdateProperties(const kbu::OUString& uid, CxContainerObject* record, CxPropertyValueList& values,
                             short mode) override;
  CxContainerObject* CreateRecord(CxPropertyValueList& values) override;
  KtErrCode RemoveRecord(const kbu::OUString& uid, CxContainerObject* record) override;
  void GetProperties(const CxContainerObject* record, CxPropertyNameList& names,
                     CxPropertyValueList& values) const override;
  CxObjectIterator* CreateObjectIterator(const CxPropertySetQuery& query) override;

  CxRestrictor& GetRestrictor() const { return *pRestrictor; }
  ICxObjectAccess* GetInner() const { return pInner; }

 private:
  CxLayerListeners aListeners;
  ICxObjectAccess* pInner;
  std::unique_ptr<CxRestrictor> pRestrictor;
};
