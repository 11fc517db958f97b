// The meta data of synchronising calendars with handheld devices. Nothing in
// the system refers to these classes by class; they are reached by type name
// through the type registry.
//
// Versions: CxSyncCategoryMapping, CxSyncHHCategory, CxSyncMetaInfo and
// CxSyncPilotInfo 0 (no base class object); CxSyncPrefs, derived from
// CxSyncMetaInfo, 199805271. Every property has flags 0; no class has a sort
// property; older layouts convert by the generic copy of matching
// properties.
//
// Thread safety: none; the owner of an object serialises access.
#pragma once

#include <cstdint>

#include "kbu/oustring.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/objectclass.h"

// One to-do category and the handheld category number it maps to.
class CxSyncCategoryMapping : public CxObject {
  CX_OBJECT_CLASS(CxSyncCategoryMapping, CxObject)
  // Declared in another order than they are registered: "Category" is
  // accessor 0, "Uid" 1.
  unsigned short nUid = 0;
  kbu::OUString aCategory;
};

// One category of a handheld.
class CxSyncHHCategory : public CxObject {
  CX_OBJECT_CLASS(CxSyncHHCategory, CxObject)
  kbu::OUString aCategory;  // "Category"
  unsigned short nUid = 0;   // "Uid"
  unsigned short nHHUid = 0;  // "HHUid"
};

// The synchronisation state of one record.
class CxSyncMetaInfo : public CxObject {
  CX_OBJECT_CLASS(CxSyncMetaInfo, CxObject)
  unsigned short nRecState = 0;   // "RecState"
  uint32_t nRecId = 0;            // "RecId"
  kbu::OUString aUid;             // "Uid"
  unsigned char bArchived = 0;    // "Archived"
};

// The synchronisation preferences: accessors 0-3 of CxSyncMetaInfo, then
// these.
class CxSyncPrefs : public CxSyncMetaInfo {
  CX_OBJECT_CLASS(CxSyncPrefs, CxSyncMetaInfo)
  unsigned char bSyncEvents = 1;                           // "SyncEvents"
  unsigned char bSyncTasks = 1;                            // "SyncTasks"
  unsigned char bSyncAddressBook = 1;                      // "SyncAddressBook"
  unsigned char bDontSyncPrivate = 0;                      // "DontSyncPrivate"
  kbu::OUString aServerPathUid;                            // "ServerPathUid"
  kbu::OUString aCalendarUid;                              // "CalendarUid"
  unsigned short nSyncAction = 1;                          // "SyncAction"
  CxPropertyList<CxSyncCategoryMapping> aTodoCategoryMap;  // "TodoCategoryMap"
};

// What is kept for one handheld.
class CxSyncPilotInfo : public CxObject {
  CX_OBJECT_CLASS(CxSyncPilotInfo, CxObject)
  CxPropertyList<CxSyncHHCategory> aHHTodoCategories;  // "HHTodoCategories"
};
