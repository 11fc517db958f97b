/*
 * Puts a filter over an inner access layer, which does the storing and reading. Names and values
 * going in pass the filter first and then the inner layer, while values coming out take the
 * reverse way. A read shares one filter context between the step before the inner read and the
 * step after it. The object also listens to the inner layer and passes its notices on to its own
 * listeners, so the inner layer must still exist when this one is destroyed.
 */
#include "access/accesslayers.h"
#include "chainvalues.h"

using namespace cxchain;

namespace {

void AppendAll(CxPropertyValueList& to, const CxPropertyValueList& from) {
  for (unsigned short i = 0; i < from.Count(); ++i) to.Append(*from.GetObject(i));
}

}  // namespace

CxPropertyFilterAccess::CxPropertyFilterAccess(ICxObjectAccess* inner, std::unique_ptr<CxPropertyFilter> filter)
    : pFilter(std::move(filter)), pInner(inner) {
  pInner->AddModifiedListener(this);
}

CxPropertyFilterAccess::~CxPropertyFilterAccess() { pInner->RemoveModifiedListener(this); }

void CxPropertyFilterAccess::ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record,
                                            const CxPropertyValueList& oldValues,
                                            const CxPropertyValueList& newValues) {
  // With nobody listening, the copy of the values and the filter run are saved.
  if (aListeners.IsEmpty()) return;
  CxPropertyValueList filtered(newValues);
  std::unique_ptr<CxPropertyFilterContext> context = pFilter->CreateContext();
  // The null name list tells the filter that no names were asked for, and PreFilterReadNames has
  // not run on this context. The filter must judge by the values alone which computed properties
  // to add.
  pFilter->PostFilterReadValues(*context, record, filtered, nullptr);
  aListeners.ForEach([&](ICxModifiedListener* l) { l->ObjectModified(oldRecord, record, oldValues, filtered); });
}

void CxPropertyFilterAccess::ObjectCreated(CxContainerObject* record) {
  aListeners.ForEach([&](ICxModifiedListener* l) { l->ObjectCreated(record); });
}

void CxPropertyFilterAccess::ObjectRemoved(CxContainerObject* record) {
  aListeners.ForEach([&](ICxModifiedListener* l) { l->ObjectRemoved(record); });
}

void CxPropertyFilterAccess::TranslatePropertyValues(CxPropertyValueList& values) const {
  TranslateValueNames(values, [this](CxPropertyNameList& names) { pFilter->TranslatePropertyNames(names); });
  pInner->TranslatePropertyValues(values);
}

void CxPropertyFilterAccess::TranslatePropertyNames(CxPropertyNameList& names) const {
  pFilter->TranslatePropertyNames(names);
  pInner->TranslatePropertyNames(names);
}

KtErrCode CxPropertyFilterAccess::UpdateProperties(const kbu::OUString& uid, CxContainerObject* record,
                                                   CxPropertyValueList& values, short mode) {
  pFilter->FilterWriteProperties(record, values, mode);
  return pInner->UpdateProperties(uid, record, values, mode);
}

CxContainerObject* CxPropertyFilterAccess::CreateRecord(CxPropertyValueList& values) {
  // The null record marks a creation for the filter; CxEventFilter, for one, adds default
  // reminders only then.
  pFilter->FilterWriteProperties(nullptr, values, 1);
  return pInner->CreateRecord(values);
}

KtErrCode CxPropertyFilterAccess::RemoveRecord(const kbu::OUString& uid, CxContainerObject* record) {
  return pInner->RemoveRecord(uid, record);
}

void CxPropertyFilterAccess::GetProperties(const CxContainerObject* record, CxPropertyNameList& names,
                                           CxPropertyValueList& values) const {
  std::unique_ptr<CxPropertyFilterContext> context = pFilter->CreateContext();
  // Taken before the filter runs, because the filter may remove names. Asked for "IsOwner" alone,
  // CxScheduleItemPreFilter leaves no names, the inner read is skipped, and the answer is added to
  // the empty `read` afterwards.
  const bool named = names.Count() != 0;
  pFilter->PreFilterReadNames(*context, record, names);
  // A list of its own, so that the filter sees only what this read brought and not values the
  // caller already held.
  CxPropertyValueList read;
  // Names that asked only for computed properties read no record property
  // (an empty list would read them all).
  if (!named || names.Count()) pInner->GetProperties(record, names, read);
  pFilter->PostFilterReadValues(*context, record, read, &names);
  AppendAll(values, read);
}

CxObjectIterator* CxPropertyFilterAccess::CreateObjectIterator(const CxPropertySetQuery& query) {
  return pInner->CreateObjectIterator(query);
}
