/*
 * Registers the properties of resources and their access rights, and implements the lookups and
 * password handling of a resource. Rights come from a per-user list with a default to fall back
 * on, and work days are derived from the time modifiers. The password methods share aPassword and
 * leave the hashing and checking to CxPasswordHash, so what is stored there is the form that class
 * produces.
 */
#include "datamodel/resource.h"

#include <algorithm>

#include "datamodel/passwordhash.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/requestvalues.h"

void CxAccessRights::InitClass(CxObjectClassBase* c) {
  CxPropertyType* level = UINT16_GetPropertyType();
  CX_ADD_PROPERTY(c, CxAccessRights, u"MayInvite", bMayInvite, BOOL_GetPropertyType());
  CX_ADD_PROPERTY(c, CxAccessRights, u"ViewPrivate", nViewPrivate, level);
  CX_ADD_PROPERTY(c, CxAccessRights, u"ViewConfidential", nViewConfidential, level);
  CX_ADD_PROPERTY(c, CxAccessRights, u"ViewPublic", nViewPublic, level);
  CX_ADD_PROPERTY(c, CxAccessRights, u"ResourceUid", aResourceUid, UString_GetPropertyType());
}

void CxResource::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  CxPropertyType* flag = BOOL_GetPropertyType();
  CX_ADD_PROPERTY(c, CxResource, u"Type", aType, text);
  CX_ADD_PROPERTY(c, CxResource, u"Name", aName, text);
  CX_ADD_PROPERTY(c, CxResource, u"EMail", aEMail, text);
  // The password is the one property here registered with CxAccessorScrambled. MaskPasswordValues
  // finds it by this exact name, so the two strings must stay equal.
  CX_ADD_PROPERTY(c, CxResource, u"Password", aPassword, text, CxAccessorScrambled);
  CX_ADD_PROPERTY(c, CxResource, u"Login", aLogin, text);
  CX_ADD_PROPERTY(c, CxResource, u"DefaultRights", aDefaultRights, &CxAccessRights::StaticGetClass());
  CX_ADD_PROPERTY(c, CxResource, u"UserRights", aUserRights, CxAccessRights::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxResource, u"Categories", aCategories, text->GetListPropertyType());
  CX_ADD_PROPERTY(c, CxResource, u"TimeModifiers", aTimeModifiers,
                  CxTimeModifier::StaticGetClass().GetListPropertyType());
  CX_ADD_PROPERTY(c, CxResource, u"Designates", aDesignates, text->GetListPropertyType());
  CX_ADD_PROPERTY(c, CxResource, u"IsAdministrator", bIsAdministrator, flag);
  CX_ADD_PROPERTY(c, CxResource, u"IsSuperAdministrator", bIsSuperAdministrator, flag);
  CX_ADD_PROPERTY(c, CxResource, u"MayRemoveForeignItems", bMayRemoveForeignItems, flag);
  CX_ADD_PROPERTY(c, CxResource, u"IsScheduleableResource", bIsScheduleableResource, flag);
  CX_ADD_PROPERTY(c, CxResource, u"DefaultAlarmOn", bDefaultAlarmOn, flag);
  CX_ADD_PROPERTY(c, CxResource, u"DefaultReminderDistance", nDefaultReminderDistance, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxResource, u"DefaultAccessLevel", nDefaultAccessLevel, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxResource, u"ReadAccess", bReadAccess, flag);
  // The maybe-void type lets this property be without a value, unlike a plain DateTime.
  CX_ADD_PROPERTY(c, CxResource, u"LastServerAlarm", aLastServerAlarm,
                  DateTime_GetPropertyType()->GetMaybeVoidPropertyType());
}

void CxClientResource::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxClientResource, u"AccessMode", nAccessMode, UINT16_GetPropertyType());
}

void CxResource::ConvertFromOlderVersion(const CxObject& older) {
  CxObject::ConvertFromOlderVersion(older);
  // Has to follow the base conversion, because it works on aPassword as that call leaves it.
  SecurePassword();
}

void CxResource::GetRights(const kbu::OUString& uid, unsigned short& viewPublic, unsigned short& viewConfidential,
                           unsigned short& viewPrivate) {
  // The default rights apply unless the user has an entry. The search runs from the end, so of two
  // entries with the same uid the later one wins.
  const CxAccessRights* rights = &aDefaultRights;
  for (unsigned short i = aUserRights.Count(); i-- > 0;) {
    if (aUserRights.GetObject(i)->aResourceUid.equals(uid)) {
      rights = aUserRights.GetObject(i);
      break;
    }
  }
  viewPublic = rights->nViewPublic;
  viewConfidential = rights->nViewConfidential;
  viewPrivate = rights->nViewPrivate;
}

// Returns the work days as numbers from 7 down to 1, without duplicates. Modifiers for days 1, 3,
// 3 and 5 give 5, 3, 1; the elements are the numbers themselves, not digit characters.
Sequence<char16_t> CxResource::GetWorkDays() const {
  // Eight slots let the weekdays 1 to 7 serve directly as indexes; slot 0 stays unused.
  bool days[8] = {};
  for (unsigned short i = aTimeModifiers.Count(); i-- > 0;) {
    const CxTimeModifier& m = *aTimeModifiers.GetObject(i);
    // The range test protects the array as well as the result, since a weekday of 8 would index
    // past its end.
    if (m.nType == 1 && m.nWeekDay >= 1 && m.nWeekDay <= 7) days[m.nWeekDay] = true;
  }
  // The size is the number of marked days, so the loop below fills the sequence exactly.
  Sequence<char16_t> result(static_cast<int32_t>(std::count(days + 1, days + 8, true)));
  int32_t n = 0;
  for (char16_t d = 7; d >= 1; --d)
    if (days[d]) result[n++] = d;
  return result;
}

// Returns true when aPassword was changed and false when the secured form equals what was already
// there, which tells a caller whether the resource differs from its stored state.
bool CxResource::SecurePassword() {
  kbu::OUString secured = CxPasswordHash::Secure(aPassword);
  if (secured.equals(aPassword)) return false;
  aPassword = secured;
  return true;
}

bool CxResource::SetPassword(const kbu::OUString& password) { return CxPasswordHash::Hash(password, aPassword); }

bool CxResource::CheckPassword(const kbu::OUString& password) const {
  return CxPasswordHash::Verify(password, aPassword);
}

// Edits the list in place. Entries with other names keep their values, and repeated password
// entries are each masked.
void CxResource::MaskPasswordValues(CxPropertyValueList& values) {
  const kbu::OUString password(u"Password");
  const kbu::OUString mask = CxPasswordMask();
  for (unsigned short i = 0; i < values.Count(); ++i) {
    CxPropertyValue& entry = *values.GetObject(i);
    if (entry.aPropertyName.equals(password)) entry.aValue = CxAny(&mask, UString_GetPropertyType());
  }
}
