/*
 * Registers the properties shared by schedule items, upgrades the owner data of older items and
 * lists the property names open to callers. Older items kept the owner as separate uid and name
 * texts; the upgrade moves these into aOwner, asking the calendar service link for what the texts
 * do not give. The restricted flag set at registration is what later hides a property from the
 * public list.
 */
#include "datamodel/scheduleitem.h"

#include <optional>

#include "datamodel/calendarservicelink.h"
#include "datamodel/event.h"
#include "datamodel/task.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/requestvalues.h"

namespace {

// The text of `name` in `older` when it holds a UString.
std::optional<kbu::OUString> OldText(const CxObject& older, const char16_t* name) {
  // An empty optional means the property is not a string in the older object, which the upgrade
  // treats differently from a string that is empty.
  CxAny value;
  older.GetPropertyValue(kbu::OUString(name), value);
  if (value.GetType() != UString_GetPropertyType()) return std::nullopt;
  return *static_cast<const kbu::OUString*>(value.GetValue());
}

}  // namespace

void CxScheduleItem::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Type", aType, text);
  CX_ADD_PROPERTY(c, CxScheduleItem, u"TimeZoneUid", aTimeZoneUid, text);
  // CxAccessorRestricted makes GetPublicPropertyNames skip this property.
  CX_ADD_PROPERTY(c, CxScheduleItem, u"AccessLevel", nAccessLevel, UINT16_GetPropertyType(), CxAccessorRestricted);
  CX_ADD_PROPERTY(c, CxScheduleItem, u"OwnerVersion", nOwnerVersion, UINT32_GetPropertyType());
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Owner", aOwner, &CxParticipant::StaticGetClass());
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Title", aTitle, text);
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Description", aDescription, text);
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Priority", nPriority, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Archived", bArchived, BOOL_GetPropertyType());
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Participants", aParticipants,
                  CxParticipant::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Attachments", aAttachments,
                  CxAttachment::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Links", aLinks, CxLink::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxScheduleItem, u"RelatedObjects", aRelatedObjects,
                  CxPropertySetReference::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxScheduleItem, u"Categories", aCategories, CxSplitUString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxScheduleItem, u"References", aReferences,
                  CxReference::StaticGetClass().GetListPropertyType());
}

void CxScheduleItem::ConvertFromOlderVersion(const CxObject& older) {
  CxObject::ConvertFromOlderVersion(older);
  const uint32_t stored = older.GetClass().GetVersion();
  const CxObjectClassBase& cls = GetClass();
  // Tasks and events have their own version limits. The class tested is that of this object, while
  // the version is that of the older one; other kinds of items keep their owner as the base
  // conversion left it.
  const bool convertOwner = (cls.IsDerivedOf(CxTask::StaticGetClass()) && stored < 199805047) ||
                            (cls.IsDerivedOf(CxEvent::StaticGetClass()) && stored < 199809307);
  if (!convertOwner) return;

  ICxCalendarServiceLink* link = CxGetCalendarServiceLink();
  const std::optional<kbu::OUString> ownerUid = OldText(older, u"OwnerUid");
  const std::optional<kbu::OUString> ownerName = OldText(older, u"OwnerName");
  const kbu::OUString uid = ownerUid.value_or(kbu::OUString());
  // The role is set whenever an old uid exists, even if there is no link or it knows no URL. In
  // those cases the resource uid of aOwner is left untouched.
  if (ownerUid) {
    if (link)
      if (std::optional<kbu::OUString> url = link->LocalOwnerUidToCalendarURL(uid)) aOwner.aResourceUid.Set(*url);
    aOwner.nRole = 3;  // the organizer
  }
  // A stored name takes precedence over a lookup. Without one, the link is asked, with an empty
  // uid if that was not stored either.
  if (ownerName) {
    aOwner.aName = *ownerName;
  } else if (link) {
    if (std::optional<kbu::OUString> name = link->GetResourceName(uid)) aOwner.aName = *name;
  }
}

// An owner without a resource uid yields an empty string, so the result alone does not tell a
// missing uid from an empty one.
kbu::OUString CxScheduleItem::GetOwnerUid() const {
  return aOwner.aResourceUid.HasValue() ? *aOwner.aResourceUid.Get() : kbu::OUString();
}

void CxScheduleItem::GetPublicPropertyNames(CxPropertyNameList& names) const {
  const CxObjectClassBase& cls = GetClass();
  // Names are appended to what the list already holds, from the highest accessor index to the
  // lowest.
  for (unsigned short i = cls.GetAccessorCount(); i-- > 0;) {
    const CxObjectPropertyAccessor* acc = cls.GetAccessor(i);
    if (acc->GetFlags() & CxAccessorRestricted) continue;
    CxPropertyName* name = names.Append();
    // A failed append ends the listing early, and the names added so far stay in the list.
    if (!name) return;
    name->aPropertyName = acc->GetName();
    // The handle is the accessor's index in the class, not the position in this list, so gaps
    // appear where restricted properties were skipped.
    name->nHandle = i;
  }
}
