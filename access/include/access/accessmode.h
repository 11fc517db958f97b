// The vocabulary of the access chain: the fixed handles of its computed
// properties, the access-mode bits of a session on a record, the write
// modes, the view rights and the item access levels.
//
// Computed properties are not members of any record class; their handles lie
// outside every record class's accessor range, so a record's setters ignore
// them. Name and value lists carry them like ordinary properties.
#pragma once

#include <cstdint>

// Computed properties and their handles.
constexpr unsigned short CxHandleParticipating = 400;  // "Participating" BOOL (items)
constexpr unsigned short CxHandleIsOwner = 401;        // "IsOwner" BOOL (items)
constexpr unsigned short CxHandleIsResponsible = 402;  // "IsResponsible" BOOL (items)
constexpr unsigned short CxHandleAccessMode = 403;     // "AccessMode" UINT16 (the rights layer)
constexpr unsigned short CxHandleCalendarURL = 404;    // "CalendarURL" UString (resources)

// Access mode: an unsigned 16-bit value per record and session.
constexpr unsigned short CxAccessWriteLevelMask = 0x0003;
constexpr unsigned short CxAccessWriteNothing = 0;      // nothing may be written
constexpr unsigned short CxAccessWriteParticipant = 1;  // the writeable members of a participant
constexpr unsigned short CxAccessWriteResponsible = 2;  // those of the responsible participant
constexpr unsigned short CxAccessWriteEverything = 3;
constexpr unsigned short CxAccessReadBusy = 0x0010;  // full view or busy-time rights
constexpr unsigned short CxAccessReadFull = 0x0020;  // full view rights only
constexpr unsigned short CxAccessRemovable = 0x0100;
constexpr unsigned short CxAccessModeFull = 0x0133;      // 307: everything, removable
constexpr unsigned short CxAccessModeReadOnly = 0x0030;  // 48: read only

// Write modes of RemoveForbiddenWriteProperties and UpdateProperties.
constexpr short CxWriteModeNormal = 1;  // an ordinary write or a creation
constexpr short CxWriteModeReply = 2;   // a participant's reply brought by a send protocol

// View rights (the values of CxAccessRights).
constexpr unsigned short CxViewFull = 1;
constexpr unsigned short CxViewBusyTime = 2;
constexpr unsigned short CxViewNothing = 3;

// Item access levels ("AccessLevel").
constexpr unsigned short CxLevelPrivate = 1;
constexpr unsigned short CxLevelPublic = 2;
constexpr unsigned short CxLevelConfidential = 3;

// Participant roles ("Role"): 1 responsible; 3 the organizer (an item's Owner).
constexpr unsigned short CxRoleResponsible = 1;
constexpr unsigned short CxRoleOrganizer = 3;
