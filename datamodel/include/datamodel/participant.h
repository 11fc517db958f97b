// CxParticipant: one participant of a scheduled item, its owner (the item's
// "Owner") or an invited party (its list "Participants").
//
// Class version 3, no base class object. Accessors, all flags 0:
//   0 "UpdateCalendar" BOOL (false), 1 "Type", 2 "Address", 3 "Notes",
//   4 "Name" (UString, empty; the class's sort property), 5 "Role" UINT16
//   (1), 6 "State" UINT16 (1: the participant's status), 7 "ResourceUid"
//   ?UString (void: the calendar URL of the participant's calendar).
//
// Participants stored before version 3 held the uid of a local resource in
// "ResourceUid"; loading one turns it into the calendar URL of that resource
// through the calendar-service link (datamodel/calendarservicelink.h). Without
// a link the value stays as stored; a uid of no resource becomes void.
//
// Thread safety: none; the item that holds a participant serialises access.
#pragma once

#include "kbu/oustring.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/objectclass.h"

class CxParticipant;
using CxParticipantList = CxPropertyList<CxParticipant>;

class CxParticipant : public CxObject {
  CX_OBJECT_CLASS(CxParticipant, CxObject)
  void ConvertFromOlderVersion(const CxObject& older) override;

  // Copies "State" and "Notes" of every entry of `updates` into each entry of
  // `participants` with the same "ResourceUid" (exact comparison; entries
  // without one never match). Where several updates share a "ResourceUid",
  // the first of them wins. Nothing is added or removed.
  static void UpdateParticipantStatus(CxParticipantList& participants, const CxParticipantList& updates);

  unsigned char bUpdateCalendar = 0;        // "UpdateCalendar"
  kbu::OUString aType;                      // "Type"
  kbu::OUString aAddress;                   // "Address"
  kbu::OUString aNotes;                     // "Notes"
  kbu::OUString aName;                      // "Name"
  unsigned short nRole = 1;                 // "Role"
  unsigned short nState = 1;                // "State"
  CxMaybeVoid<kbu::OUString> aResourceUid;  // "ResourceUid"
};
