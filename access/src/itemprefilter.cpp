/*
 * Adds to reads three computed properties that relate an item to the container's owner, and keeps
 * dependent data in step on writes. TranslatePropertyNames gives the computed names their handles,
 * PreFilterReadNames takes them out of the request and notes them as flags, and
 * PostFilterReadValues answers them from the record. Writes raise the owner version and carry new
 * categories over to the owner's resource record. For tasks, the completion date then overrules
 * percentage and state.
 */
#include "access/itemprefilters.h"

#include "access/accessmode.h"
#include "access/calendarservice.h"
#include "chainvalues.h"
#include "datamodel/resource.h"
#include "datamodel/task.h"
#include "objectmodel/basictypes.h"

using namespace cxchain;

namespace {

const kbu::OUString kParticipating(u"Participating");
const kbu::OUString kIsOwner(u"IsOwner");
const kbu::OUString kIsResponsible(u"IsResponsible");
const kbu::OUString kParticipants(u"Participants");
const kbu::OUString kOwner(u"Owner");
const kbu::OUString kCategories(u"Categories");
const kbu::OUString kOwnerVersion(u"OwnerVersion");
const kbu::OUString kCompletionPercentage(u"CompletionPercentage");
const kbu::OUString kTaskState(u"TaskState");

// The flags of a context, in the order of the computed properties.
enum { kFlagParticipating = 0, kFlagIsOwner = 1, kFlagIsResponsible = 2 };

}  // namespace

CxScheduleItemPreFilter::CxScheduleItemPreFilter(ICxCalendarService& service, const kbu::OUString& ownerUid)
    : rService(service), aOwnerUid(ownerUid) {}

// An organizer whose URL leads to no local owner gives false, as does one that leads to another
// resource.
bool CxScheduleItemPreFilter::BelongsToContainer(const CxScheduleItem& item) const {
  kbu::OUString local;
  return rService.CalendarURLToLocalOwnerUid(item.GetOwnerUid(), local) && local == aOwnerUid;
}

void CxScheduleItemPreFilter::FilterWriteProperties(const CxContainerObject* object, CxPropertyValueList& values,
                                                    short mode) {
  const ItemHandles& h = ItemHandles::Get();
  // A reply brought by a send protocol changes a participant's answer only.
  const CxScheduleItem* item = AsItem(object);
  // Only an existing item organised by the container's owner is counted up; a creation has no item
  // here. A version sent by the client is removed first so that the stored one decides: 4 becomes
  // 5 whatever was sent.
  if (item && mode != CxWriteModeReply && BelongsToContainer(*item)) {
    RemoveName(values, kOwnerVersion);
    AppendValue(values, kOwnerVersion, h.nOwnerVersion, MakeUInt32(item->nOwnerVersion + 1));
  }
  // Stands outside the test above, so creations, replies and items of other organizers add their
  // categories too.
  if (FindName(values, kCategories) != CxNoPosition) MergeCategories(values, mode);
  // Computed properties belong to no record.
  RemoveHandle(values, CxHandleParticipating);
  RemoveHandle(values, CxHandleIsOwner);
  RemoveHandle(values, CxHandleIsResponsible);
}

// The caller must have made sure that "Categories" is in `values`, since the position is used
// unchecked. A value that is no split string is ignored.
void CxScheduleItemPreFilter::MergeCategories(const CxPropertyValueList& values, short mode) {
  const CxAny& written = values.GetObject(FindName(values, kCategories))->aValue;
  if (written.GetType() != CxSplitUString_GetPropertyType()) return;
  const CxSplitUString& parts = *static_cast<const CxSplitUString*>(written.GetValue());
  CxObjectContainer& resources = rService.GetResources();
  CxResource owner;
  if (!ReadResource(resources, aOwnerUid, owner)) return;

  CxPropertyList<kbu::OUString> merged(owner.aCategories);
  // Each part is compared with the growing list, so repeats within the written value are caught as
  // well. An owner with A and B and a written B, C, C gives A, B, C.
  for (unsigned short i = 0; i < parts.GetSplitCount(); ++i) {
    const kbu::OUString part = parts.GetPart(i);
    bool known = false;
    for (unsigned short j = 0; j < merged.Count() && !known; ++j) known = *merged.GetObject(j) == part;
    if (!known) merged.Append(part);
  }
  // The list can only grow, so an equal count means nothing new, and the resource record is left
  // alone.
  if (merged.Count() == owner.aCategories.Count()) return;

  CxPropertyValueList update;
  update.AddValue(kCategories, CxAny(&merged, UString_GetPropertyType()->GetListPropertyType()));
  resources.TranslatePropertyValues(update);
  if (CxContainerObject* record = resources.GetObject(aOwnerUid))
    resources.UpdateProperties(aOwnerUid, record, update, mode);
}

void CxScheduleItemPreFilter::PreFilterReadNames(CxPropertyFilterContext& context, const CxContainerObject*,
                                                 CxPropertyNameList& names) {
  // The search goes by handle, so TranslatePropertyNames must have run on the names before. All
  // three flags are set anew, whether the name was found or not.
  context.aFlags[kFlagParticipating] = RemoveNameHandle(names, CxHandleParticipating);
  context.aFlags[kFlagIsOwner] = RemoveNameHandle(names, CxHandleIsOwner);
  context.aFlags[kFlagIsResponsible] = RemoveNameHandle(names, CxHandleIsResponsible);
}

void CxScheduleItemPreFilter::PostFilterReadValues(CxPropertyFilterContext& context, const CxContainerObject* object,
                                                   CxPropertyValueList& values, const CxPropertyNameList* names) {
  const CxScheduleItem* item = AsItem(object);
  if (!item) return;
  bool* flags = context.aFlags;
  // No name list means a change notice, where the flags follow from what changed: new
  // "Participants" bring "Participating" and "IsResponsible", a new "Owner" brings "IsOwner". A
  // read passes its list, and there the flags noted earlier stand.
  if (!names) {
    if (FindName(values, kParticipants) != CxNoPosition) flags[kFlagParticipating] = flags[kFlagIsResponsible] = true;
    if (FindName(values, kOwner) != CxNoPosition) flags[kFlagIsOwner] = true;
  }
  // Both answers come from one search, so asking for either property returns the two.
  if (flags[kFlagParticipating] || flags[kFlagIsResponsible]) {
    const CxParticipant* found = nullptr;
    // The search runs from the end, so if the owner is listed twice the later entry supplies the
    // role. Participants without a resource URL are skipped, since they cannot be matched to a
    // local owner.
    for (unsigned short i = item->aParticipants.Count(); i-- > 0 && !found;) {
      const CxParticipant& p = *item->aParticipants.GetObject(i);
      kbu::OUString local;
      if (p.aResourceUid.HasValue() && rService.CalendarURLToLocalOwnerUid(*p.aResourceUid.Get(), local) &&
          local == aOwnerUid)
        found = &p;
    }
    AppendValue(values, kParticipating, CxHandleParticipating, MakeBool(found != nullptr));
    // An owner who does not take part gets false here rather than no value.
    AppendValue(values, kIsResponsible, CxHandleIsResponsible,
                MakeBool(found && found->nRole == CxRoleResponsible));
  }
  if (flags[kFlagIsOwner]) AppendValue(values, kIsOwner, CxHandleIsOwner, MakeBool(BelongsToContainer(*item)));
}

// PreFilterReadNames recognises the computed names only by the handles set here.
void CxScheduleItemPreFilter::TranslatePropertyNames(CxPropertyNameList& names) {
  SetHandles(names, kParticipating, CxHandleParticipating);
  SetHandles(names, kIsOwner, CxHandleIsOwner);
  SetHandles(names, kIsResponsible, CxHandleIsResponsible);
}

// The base class runs first and adds its computed properties; the rest concerns tasks only. A set
// completion date makes the task read as 100 percent and state 3, whatever the record stores, and
// the record itself is not changed.
void CxTaskPreFilter::PostFilterReadValues(CxPropertyFilterContext& context, const CxContainerObject* object,
                                           CxPropertyValueList& values, const CxPropertyNameList* names) {
  CxScheduleItemPreFilter::PostFilterReadValues(context, object, values, names);
  if (!object || !object->GetClass().IsDerivedOf(CxTask::StaticGetClass())) return;
  const CxTask& task = *static_cast<const CxTask*>(object);
  const ItemHandles& h = ItemHandles::Get();
  const bool wantPercentage = !names || names->HasProperty(kCompletionPercentage);
  const bool wantState = !names || names->HasProperty(kTaskState);
  const bool completed = task.aCompletionDate.HasValue();

  // These note which of the two values were already in the list, so that the steps after the loop
  // do not add a second one.
  bool metPercentage = false;
  bool metState = false;
  for (unsigned short i = values.Count(); i-- > 0;) {
    CxPropertyValue* entry = values.GetObject(i);
    if (wantPercentage && entry->nHandle == h.nTaskCompletionPercentage) {
      metPercentage = true;
      if (completed) SetCompletionPercentageInList(100, entry, values);
    } else if (wantState && entry->nHandle == h.nTaskState) {
      metState = true;
      if (completed) SetTaskStateInList(3, entry, values);
    }
  }
  // The shown percentage and state depend on the completion date, so a list that carries the date
  // must carry them too. With 40 stored, a notice of a newly set date adds 100, and a notice of a
  // cleared date adds 40 again.
  if (FindHandle(values, h.nTaskCompletionDate) == CxNoPosition) return;
  if (wantPercentage && !metPercentage)
    SetCompletionPercentageInList(completed ? 100 : task.nCompletionPercentage, nullptr, values);
  if (wantState && !metState) SetTaskStateInList(completed ? 3 : task.nTaskState, nullptr, values);
}

// A given entry must belong to `values` and is overwritten in place; null appends a new one. The
// loop above passes an entry, so the list does not grow while it is walked.
void CxTaskPreFilter::SetCompletionPercentageInList(unsigned short value, CxPropertyValue* entry,
                                                    CxPropertyValueList& values) {
  if (entry)
    entry->aValue = MakeUInt16(value);
  else
    AppendValue(values, kCompletionPercentage, ItemHandles::Get().nTaskCompletionPercentage, MakeUInt16(value));
}

void CxTaskPreFilter::SetTaskStateInList(unsigned short value, CxPropertyValue* entry, CxPropertyValueList& values) {
  if (entry)
    entry->aValue = MakeUInt16(value);
  else
    AppendValue(values, kTaskState, ItemHandles::Get().nTaskState, MakeUInt16(value));
}
