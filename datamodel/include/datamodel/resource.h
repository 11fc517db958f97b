// CxResource: a record of the "Resources" container, a user of the server or
// another schedulable resource; CxAccessRights, the rights it grants others
// on its calendar; CxClientResource, a resource as a client session sees it.
//
// CxAccessRights, version 0, no base class object: 0 "MayInvite" BOOL
// (true), 1 "ViewPrivate" (3), 2 "ViewConfidential" (2), 3 "ViewPublic" (1)
// (UINT16 rights levels, 1 the widest, 3 the narrowest), 4 "ResourceUid"
// UString (the grantee; empty in "DefaultRights").
//
// CxResource, version 199809304, derived from CxContainerObject: 0 "Uid", 1
// "LastModified", 2 "Type", 3 "Name", 4 "EMail", 5 "Password" (flag 1,
// stored scrambled), 6 "Login", 7 "DefaultRights" CxAccessRights, 8
// "UserRights" (list of CxAccessRights), 9 "Categories" (list of UString),
// 10 "TimeModifiers" (list of CxTimeModifier: working times), 11 "Designates"
// (list of UString), 12 "IsAdministrator" (true), 13 "IsSuperAdministrator"
// (false), 14 "MayRemoveForeignItems" (true), 15 "IsScheduleableResource"
// (true), 16 "DefaultAlarmOn" (false) (BOOL), 17 "DefaultReminderDistance"
// UINT16 (0; minutes), 18 "DefaultAccessLevel" UINT16 (2), 19 "ReadAccess"
// BOOL (true), 20 "LastServerAlarm" ?DateTime (void). Strings are UString
// and empty. CxClientResource, own version 2 (effective 199809306): 21
// "AccessMode" UINT16 (0).
//
// Passwords: "Password" holds a password hash (datamodel/passwordhash.h),
// never the password. A resource loaded from an older layout has a clear
// value replaced by its hash; the owner of the "Resources" container calls
// SecurePassword on each record it loads and on each record whose
// "Password" was written, and saves those whose value changed. Logins use
// CheckPassword. A session reading another user's record sees
// MaskPasswordValues' fixed mask in place of the value.
//
// Thread safety: none; the container that holds a record serialises access.
#pragma once

#include "datamodel/timemodifier.h"
#include "kbu/oustring.h"
#include "objectmodel/containerobject.h"
#include "objectmodel/listtypes.h"
#include "obx/sequence.h"
#include "tools/datetime.h"

class CxPropertyValueList;

class CxAccessRights : public CxObject {
  CX_OBJECT_CLASS(CxAccessRights, CxObject)
  unsigned char bMayInvite = 1;          // "MayInvite"
  unsigned short nViewPrivate = 3;       // "ViewPrivate"
  unsigned short nViewConfidential = 2;  // "ViewConfidential"
  unsigned short nViewPublic = 1;        // "ViewPublic"
  kbu::OUString aResourceUid;            // "ResourceUid"
};

class CxResource : public CxContainerObject {
  CX_OBJECT_CLASS(CxResource, CxContainerObject)
  // The generic copy, then SecurePassword.
  void ConvertFromOlderVersion(const CxObject& older) override;

  // The rights levels on public, confidential and private items that this
  // resource grants the resource `uid`: its last "UserRights" entry whose
  // "ResourceUid" is exactly `uid`, else "DefaultRights".
  void GetRights(const kbu::OUString& uid, unsigned short& viewPublic, unsigned short& viewConfidential,
                 unsigned short& viewPrivate);
  // The weekday numbers (1 Monday .. 7 Sunday) that a time modifier of
  // "Type" 1 marks as working days, each once, in descending order. Entries
  // whose "WeekDay" lies outside 1..7 are ignored.
  Sequence<char16_t> GetWorkDays() const;

  // Replaces a clear "Password" (from an older store, or written as text)
  // by its hash; answers whether the value changed.
  bool SecurePassword();
  // Stores the hash of `password`; false (unchanged) when none can be made.
  bool SetPassword(const kbu::OUString& password);
  // Whether `password` is this resource's password (constant time).
  bool CheckPassword(const kbu::OUString& password) const;
  // Gives every entry of `values` named "Password" the fixed mask as value.
  static void MaskPasswordValues(CxPropertyValueList& values);

  kbu::OUString aType;                                 // "Type"
  kbu::OUString aName;                                 // "Name"
  kbu::OUString aPassword;                             // "Password"
  kbu::OUString aLogin;                                // "Login"
  kbu::OUString aEMail;                                // "EMail"
  unsigned char bIsAdministrator = 1;                  // "IsAdministrator"
  unsigned char bIsSuperAdministrator = 0;             // "IsSuperAdministrator"
  unsigned char bMayRemoveForeignItems = 1;            // "MayRemoveForeignItems"
  unsigned char bIsScheduleableResource = 1;           // "IsScheduleableResource"
  CxAccessRights aDefaultRights;                       // "DefaultRights"
  CxPropertyList<CxAccessRights> aUserRights;          // "UserRights"
  CxPropertyList<kbu::OUString> aCategories;           // "Categories"
  CxPropertyList<CxTimeModifier> aTimeModifiers;       // "TimeModifiers"
  CxPropertyList<kbu::OUString> aDesignates;           // "Designates"
  unsigned char bDefaultAlarmOn = 0;                   // "DefaultAlarmOn"
  unsigned short nDefaultReminderDistance = 0;         // "DefaultReminderDistance"
  unsigned short nDefaultAccessLevel = 2;              // "DefaultAccessLevel"
  unsigned char bReadAccess = 1;                       // "ReadAccess"
  CxMaybeVoid<DateTime> aLastServerAlarm;              // "LastServerAlarm"
};

class CxClientResource : public CxResource {
  CX_OBJECT_CLASS(CxClientResource, CxResource)
  unsigned short nAccessMode = 0;  // "AccessMode"
};
