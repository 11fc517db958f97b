/*
 * Holds, for a record class, the names of restricted properties that may be written at a given
 * access level, and default behaviour for restrictors. The name lists are built on first request
 * and kept in one table shared by all restrictors under a mutex.
 */
#include "access/restrictor.h"

#include "access/accessmode.h"
#include "datamodel/scheduleitem.h"
#include "datamodel/task.h"

const CxStrings CxRestrictedMembers::_aEmpty;
CxAllRestrictedMembers CxRestrictor::_aAllRestrictedMembers;

CxRestrictedMembers::CxRestrictedMembers(CxObjectClassBase& recordClass) : rClass(recordClass) {
  // Classes other than schedule items keep empty lists.
  if (!rClass.IsDerivedOf(CxScheduleItem::StaticGetClass())) return;
  for (unsigned short i = rClass.GetAccessorCount(); i-- > 0;) {
    const CxObjectPropertyAccessor* accessor = rClass.GetAccessor(i);
    if (!(accessor->GetFlags() & CxAccessorRestricted)) continue;
    aListA.Append(new kbu::OUString(accessor->GetName()));
    aListB.Append(new kbu::OUString(accessor->GetName()));
    aListC.Append(new kbu::OUString(accessor->GetName()));
  }
  // For tasks, the responsible participant may also report completion; the other two lists lack
  // these names.
  if (rClass.IsDerivedOf(CxTask::StaticGetClass())) {
    aListC.Append(new kbu::OUString(u"CompletionPercentage"));
    aListC.Append(new kbu::OUString(u"CompletionDate"));
  }
}

const CxStrings& CxRestrictedMembers::GetWriteable(unsigned short accessMode, bool flag) const {
  switch (accessMode & CxAccessWriteLevelMask) {
    case CxAccessWriteParticipant:
      return aListB;
    case CxAccessWriteResponsible:
      return aListC;
    case CxAccessWriteEverything:
      // Empty does not mean forbidden here: a caller must test for this level before it consults
      // the list.
      return _aEmpty;
    default:
      return flag ? aListA : _aEmpty;
  }
}

const CxRestrictedMembers& CxAllRestrictedMembers::Get(CxObjectClassBase& recordClass) {
  pyx::OGuard guard(aMutex);
  // The exact class: an entry of a base class lacks the members that a
  // derived class adds (a task's completion values).
  for (size_t i = aEntries.size(); i-- > 0;)
    if (&aEntries[i]->GetRecordClass() == &recordClass) return *aEntries[i];
  // Entries are held by pointer and not removed here, so references already returned stay valid
  // when the vector grows.
  aEntries.push_back(std::make_unique<CxRestrictedMembers>(recordClass));
  return *aEntries.back();
}

bool CxRestrictor::MayCreateRecordWith(const CxPropertyValueList&) { return true; }

void CxRestrictor::BeginWrite(const CxContainerObject*, short) {}

void CxRestrictor::EndWrite(bool) {}

const CxRestrictedMembers& CxRestrictor::GetRestrictedMembers(CxObjectClassBase& recordClass) {
  return _aAllRestrictedMembers.Get(recordClass);
}
