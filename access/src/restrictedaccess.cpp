/*
 * Wraps another object access so that reads, writes and change messages pass a restrictor first.
 * Writes are bracketed by a WriteScope, cleaned of mismatched entries, reduced by the restrictor
 * and then passed on to the inner access. Reads are fetched from the inner access, reduced, and
 * completed with AccessMode, which is computed here. Changes reported by the inner access come
 * back through ObjectModified, ObjectCreated and ObjectRemoved, where the restrictor is told
 * before this object's own listeners.
 */
#include "access/accessmode.h"
#include "access/accesslayers.h"
#include "chainvalues.h"
#include "datamodel/scheduleitem.h"

using namespace cxchain;

namespace {

const kbu::OUString kAccessMode(u"AccessMode");

// Brackets one write for the restrictor (CxRestrictor::BeginWrite).
class WriteScope {
 public:
  WriteScope(CxRestrictor& restrictor, const CxContainerObject* record, short mode) : rRestrictor(restrictor) {
    rRestrictor.BeginWrite(record, mode);
  }
  WriteScope(const WriteScope&) = delete;
  WriteScope& operator=(const WriteScope&) = delete;
  // Runs on early returns too, and then reports false, since bWritten changes only through
  // Written.
  ~WriteScope() { rRestrictor.EndWrite(bWritten); }
  void Written(bool written) { bWritten = written; }

 private:
  CxRestrictor& rRestrictor;
  bool bWritten = false;
};

// A copy of `record` with `oldValues` written back: the record before the
// change. Values beyond the class's own properties are left out.
std::unique_ptr<CxContainerObject> Before(const CxContainerObject& record, const CxPropertyValueList& oldValues) {
  std::unique_ptr<CxContainerObject> copy(static_cast<CxContainerObject*>(record.Clone()));
  CxPropertyValueList own;
  const unsigned short count = record.GetClass().GetAccessorCount();
  // A handle at or above the accessor count belongs to an added property, such as a computed one,
  // that the record cannot store.
  for (unsigned short i = 0; i < oldValues.Count(); ++i)
    if (oldValues.GetObject(i)->nHandle < count) own.Append(*oldValues.GetObject(i));
  copy->SetPropertyValues(own);
  return copy;
}

// The checks judge a write's entries by name, the record takes them by
// handle: an entry whose handle is not the one its name stands for is
// dropped, so that no permitted name carries a forbidden property. Entries
// without a handle stay (the record ignores them).
void KeepEntriesNamedByHandle(const ICxObjectAccess& inner, CxPropertyValueList& values) {
  CxPropertyValueList named(values);
  // Clearing the handles makes the translation derive them from the names alone. If a name stands
  // for handle 3 but its entry carries 7, the two lists differ and the entry is dropped below.
  for (unsigned short i = 0; i < named.Count(); ++i) named.GetObject(i)->nHandle = CxNoPosition;
  inner.TranslatePropertyValues(named);
  // The copy keeps its full length, so going backwards leaves the remaining positions in both
  // lists matching.
  for (unsigned short i = values.Count(); i-- > 0;) {
    const unsigned short handle = values.GetObject(i)->nHandle;
    if (handle != CxNoPosition && handle != named.GetObject(i)->nHandle) values.DeleteObject(i);
  }
}

}  // namespace

CxRestrictedAccess::CxRestrictedAccess(ICxObjectAccess* inner, std::unique_ptr<CxRestrictor> restrictor)
    : pInner(inner), pRestrictor(std::move(restrictor)) {
  pInner->AddModifiedListener(this);
}

CxRestrictedAccess::~CxRestrictedAccess() { pInner->RemoveModifiedListener(this); }

void CxRestrictedAccess::ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record,
                                        const CxPropertyValueList& oldValues, const CxPropertyValueList& newValues) {
  // Comes before the early return and the checks below, so the restrictor learns of a change
  // without listeners too, and the access modes are computed from its updated state.
  pRestrictor->ObjectModified(oldRecord, record, oldValues, newValues);
  if (aListeners.IsEmpty() || !record) return;

  std::unique_ptr<CxContainerObject> madeBefore;
  const CxContainerObject* before = oldRecord;
  // Without an old record, the earlier state is rebuilt from the new record and the old values,
  // because the read checks need a record to judge.
  if (!before) {
    madeBefore = Before(*record, oldValues);
    before = madeBefore.get();
  }
  CxPropertyValueList newList(newValues);
  CxPropertyValueList oldList(oldValues);
  bool visibilityChanged = false;
  // A changed access level always counts. A changed participant list counts only if it alters the
  // access mode, for instance when the owner's own entry was added.
  if (AsItem(record)) {
    const ItemHandles& h = ItemHandles::Get();
    visibilityChanged = FindHandle(newList, h.nAccessLevel) != CxNoPosition ||
                        (FindHandle(newList, h.nParticipants) != CxNoPosition &&
                         pRestrictor->GetAccessMode(before) != pRestrictor->GetAccessMode(record));
  }
  if (visibilityChanged) {
    // Parts may have become visible or hidden: every property that reads
    // differently now.
    newList.Clear();
    oldList.Clear();
    // An empty name list asks for all properties.
    CxPropertyNameList all;
    pInner->GetProperties(record, all, newList);
    CxPropertyNameList allOld;
    pInner->GetProperties(before, allOld, oldList);
  }
  // Reduced first and compared then, so that values hidden before and after
  // do not travel, and values that became readable do.
  pRestrictor->RemoveForbiddenReadProperties(record, newList);
  pRestrictor->RemoveForbiddenReadProperties(before, oldList);
  RemoveEqualProperties(newList, oldList);
  // A blank value that was not readable before either tells nothing.
  for (unsigned short i = newList.Count(); i-- > 0;)
    if (IsBlank(newList.GetObject(i)->aValue) && FindHandle(oldList, newList.GetObject(i)->nHandle) == CxNoPosition)
      newList.DeleteObject(i);
  // The inner access does not know AccessMode, so it is added here for listeners whose rights to
  // the item may have changed.
  if (visibilityChanged)
    AppendValue(newList, kAccessMode, CxHandleAccessMode, MakeUInt16(pRestrictor->GetAccessMode(record)));
  // Listeners get oldRecord as it came, possibly null; the rebuilt copy is only for the checks and
  // ends with this method.
  aListeners.ForEach([&](ICxModifiedListener* l) { l->ObjectModified(oldRecord, record, oldList, newList); });
}

void CxRestrictedAccess::ObjectCreated(CxContainerObject* record) {
  pRestrictor->ObjectCreated(record);
  aListeners.ForEach([&](ICxModifiedListener* l) { l->ObjectCreated(record); });
}

void CxRestrictedAccess::ObjectRemoved(CxContainerObject* record) {
  pRestrictor->ObjectRemoved(record);
  aListeners.ForEach([&](ICxModifiedListener* l) { l->ObjectRemoved(record); });
}

void CxRestrictedAccess::TranslatePropertyValues(CxPropertyValueList& values) const {
  pInner->TranslatePropertyValues(values);
}

void CxRestrictedAccess::TranslatePropertyNames(CxPropertyNameList& names) const {
  // Handled here because the inner access has no such property.
  SetHandles(names, kAccessMode, CxHandleAccessMode);
  pInner->TranslatePropertyNames(names);
}

KtErrCode CxRestrictedAccess::UpdateProperties(const kbu::OUString& uid, CxContainerObject* record,
                                               CxPropertyValueList& values, short mode) {
  WriteScope scope(*pRestrictor, record, mode);
  KeepEntriesNamedByHandle(*pInner, values);
  // Must precede the restrictor, which finds an entry such as "Participants" by name and reduces
  // just that one; a second entry of the same name would pass unreduced.
  KeepFirstEntries(values);
  pRestrictor->RemoveForbiddenWriteProperties(record, values, mode);
  // A write reduced to nothing writes nothing (not even "LastModified").
  if (!values.Count()) return ktlb::kOk;
  const KtErrCode error = pInner->UpdateProperties(uid, record, values, mode);
  scope.Written(error == ktlb::kOk);
  return error;
}

CxContainerObject* CxRestrictedAccess::CreateRecord(CxPropertyValueList& values) {
  // Asked twice: here before any work, and again below with the reduced values, when the uid in
  // them can be checked. Either refusal returns null and creates nothing.
  if (!pRestrictor->MayCreateRecord()) return nullptr;
  WriteScope scope(*pRestrictor, nullptr, 1);
  KeepEntriesNamedByHandle(*pInner, values);
  KeepFirstEntries(values);
  pRestrictor->RemoveForbiddenWriteProperties(nullptr, values, 1);
  if (!pRestrictor->MayCreateRecordWith(values)) return nullptr;
  CxContainerObject* record = pInner->CreateRecord(values);
  scope.Written(record != nullptr);
  return record;
}

KtErrCode CxRestrictedAccess::RemoveRecord(const kbu::OUString& uid, CxContainerObject* record) {
  // A refused removal leaves the record in place and still returns kOk, so the result alone does
  // not show whether it was removed.
  if (!pRestrictor->MayRemoveRecord(record)) return ktlb::kOk;
  WriteScope scope(*pRestrictor, record, 1);
  const KtErrCode error = pInner->RemoveRecord(uid, record);
  scope.Written(error == ktlb::kOk);
  return error;
}

void CxRestrictedAccess::GetProperties(const CxContainerObject* record, CxPropertyNameList& names,
                                       CxPropertyValueList& values) const {
  const bool named = names.Count() != 0;
  // When AccessMode was the sole name, the list is now empty, which the inner access would take as
  // a request for everything; hence the check of named below.
  const bool accessMode = RemoveNameHandle(names, CxHandleAccessMode);
  // Read into a list of its own, so that the restrictor does not touch entries the caller already
  // had in values.
  CxPropertyValueList read;
  if (!named || names.Count()) pInner->GetProperties(record, names, read);
  pRestrictor->RemoveForbiddenReadProperties(record, read);
  for (unsigned short i = 0; i < read.Count(); ++i) values.Append(*read.GetObject(i));
  // Added after the reduction, so it is not blanked for a reader without rights.
  if (accessMode) AppendValue(values, kAccessMode, CxHandleAccessMode, MakeUInt16(pRestrictor->GetAccessMode(record)));
}

CxObjectIterator* CxRestrictedAccess::CreateObjectIterator(const CxPropertySetQuery& query) {
  return pInner->CreateObjectIterator(query);
}
