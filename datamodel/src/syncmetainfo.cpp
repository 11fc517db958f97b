/*
 * Binds the members of the sync record classes to named, typed properties and does nothing beyond
 * that registration. Two of the records contain others: the preferences hold a list of category
 * mappings, and the pilot info holds a list of handheld categories.
 */
#include "datamodel/syncmetainfo.h"

#include "objectmodel/basictypes.h"
#include "objectmodel/listtypes.h"

void CxSyncCategoryMapping::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxSyncCategoryMapping, u"Category", aCategory, UString_GetPropertyType());
  // The property type has to agree with the member's C++ type, because code that reads a property
  // compares this type and then casts the value's pointer.
  CX_ADD_PROPERTY(c, CxSyncCategoryMapping, u"Uid", nUid, UINT16_GetPropertyType());
}

void CxSyncHHCategory::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxSyncHHCategory, u"Category", aCategory, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxSyncHHCategory, u"Uid", nUid, UINT16_GetPropertyType());
  // Unlike CxSyncCategoryMapping, this record carries a second number beside Uid.
  CX_ADD_PROPERTY(c, CxSyncHHCategory, u"HHUid", nHHUid, UINT16_GetPropertyType());
}

void CxSyncMetaInfo::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxSyncMetaInfo, u"RecState", nRecState, UINT16_GetPropertyType());
  // Registered as 32 bits wide, whereas the other numbers in these records use 16.
  CX_ADD_PROPERTY(c, CxSyncMetaInfo, u"RecId", nRecId, UINT32_GetPropertyType());
  CX_ADD_PROPERTY(c, CxSyncMetaInfo, u"Uid", aUid, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxSyncMetaInfo, u"Archived", bArchived, BOOL_GetPropertyType());
}

void CxSyncPrefs::InitClass(CxObjectClassBase* c) {
  CxPropertyType* flag = BOOL_GetPropertyType();
  CX_ADD_PROPERTY(c, CxSyncPrefs, u"SyncEvents", bSyncEvents, flag);
  CX_ADD_PROPERTY(c, CxSyncPrefs, u"SyncTasks", bSyncTasks, flag);
  CX_ADD_PROPERTY(c, CxSyncPrefs, u"SyncAddressBook", bSyncAddressBook, flag);
  CX_ADD_PROPERTY(c, CxSyncPrefs, u"DontSyncPrivate", bDontSyncPrivate, flag);
  CX_ADD_PROPERTY(c, CxSyncPrefs, u"ServerPathUid", aServerPathUid, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxSyncPrefs, u"CalendarUid", aCalendarUid, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxSyncPrefs, u"SyncAction", nSyncAction, UINT16_GetPropertyType());
  // The element type comes from the mapping's own class object, so a member added to that class
  // needs registering there and not here.
  CX_ADD_PROPERTY(c, CxSyncPrefs, u"TodoCategoryMap", aTodoCategoryMap,
                  CxSyncCategoryMapping::StaticGetClass().GetListPropertyType());
}

void CxSyncPilotInfo::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxSyncPilotInfo, u"HHTodoCategories", aHHTodoCategories,
                  CxSyncHHCategory::StaticGetClass().GetListPropertyType());
}
