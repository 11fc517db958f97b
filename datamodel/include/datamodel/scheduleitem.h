// CxScheduleItem: the common base of the records of the "Events" and "Tasks"
// containers (CxEvent, CxTask and their protocol forms), and
// CxScheduleItemList, an array of items that owns them.
//
// Version 6, derived from CxContainerObject. Accessors after 0 "Uid" and 1
// "LastModified": 2 "Type", 3 "TimeZoneUid" (the zone to which the item's
// date-times are local), 4 "AccessLevel" UINT16 (2; flag 4, restricted), 5
// "OwnerVersion" UINT32 (0), 6 "Owner" CxParticipant (a default one), 7
// "Title", 8 "Description", 9 "Priority" UINT16 (1), 10 "Archived" BOOL
// (false), 11 "Participants", 12 "Attachments", 13 "Links", 14
// "RelatedObjects" (lists of CxParticipant, CxAttachment, CxLink,
// CxPropertySetReference), 15 "Categories" CxSplitUString, 16 "References"
// (list of CxReference). Strings are UString and empty; lists are empty.
//
// Upgrade of older items (ConvertFromOlderVersion; the stored version is the
// effective version of the stored layout): after the generic copy, a task
// stored below 199805047 or an event stored below 199809307 converts its
// owner from the former "OwnerUid" and "OwnerName": "OwnerUid" (when it held
// a UString) becomes the calendar URL of that local resource in the Owner's
// "ResourceUid" (left as it is when no resource has that uid) and sets the
// Owner's "Role" to 3; "OwnerName" (when it held a UString) becomes the
// Owner's "Name", else the "Name" of the resource of that uid (the empty uid
// included) when there is one. The calendar service is reached through the
// link of datamodel/calendarservicelink.h; without a link the steps that
// need it are skipped.
//
// Thread safety: none; the container that holds a record serialises access.
#pragma once

#include "datamodel/itemlinks.h"
#include "datamodel/participant.h"
#include "kbu/oustring.h"
#include "objectmodel/containerobject.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/ptrlists.h"
#include "objectmodel/splitustring.h"

class CxPropertyNameList;

class CxScheduleItem : public CxContainerObject {
  CX_OBJECT_CLASS(CxScheduleItem, CxContainerObject)
  void ConvertFromOlderVersion(const CxObject& older) override;

  // The Owner's "ResourceUid"; empty when it has none.
  kbu::OUString GetOwnerUid() const;
  // Appends, after what `names` holds, one name with its accessor index as
  // handle for every accessor of this object's class without flag 4, from
  // the last accessor down to 0.
  void GetPublicPropertyNames(CxPropertyNameList& names) const;

  uint32_t nOwnerVersion = 0;                              // "OwnerVersion"
  kbu::OUString aTimeZoneUid;                              // "TimeZoneUid"
  kbu::OUString aType;                                     // "Type"
  CxParticipant aOwner;                                    // "Owner"
  kbu::OUString aTitle;                                    // "Title"
  kbu::OUString aDescription;                              // "Description"
  unsigned short nPriority = 1;                            // "Priority"
  unsigned short nAccessLevel = 2;                         // "AccessLevel"
  unsigned char bArchived = 0;                             // "Archived"
  CxParticipantList aParticipants;                         // "Participants"
  CxPropertyList<CxAttachment> aAttachments;               // "Attachments"
  CxPropertyList<CxLink> aLinks;                           // "Links"
  CxPropertyList<CxPropertySetReference> aRelatedObjects;  // "RelatedObjects"
  CxSplitUString aCategories;                              // "Categories"
  CxPropertyList<CxReference> aReferences;                 // "References"
};

class CxScheduleItemList : public CxOwnedPtrList<CxScheduleItem> {};
