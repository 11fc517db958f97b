// Calendar sessions: one client's logged-in connection to a calendar server,
// the factory that opens one, and the interfaces through which other objects
// hand out the session they belong to.
//
// A session carries the session time zone: the date-times that its cursors
// read and write are local to that zone (a new session starts with "UTC").
// Operations pass on the exceptions of the server they reach (a broken
// connection gives ObxSystemException).
//
// Thread safety: a session may be used from several threads; it adds no
// ordering of its own to the calls it forwards.
#pragma once

#include "obx/beans.h"
#include "obx/datetime.h"
#include "obx/lang.h"

class XScheduleSession : public XInterface {
  OBX_INTERFACE(XScheduleSession, XInterface)
  // Makes `zoneName` (a time-zone uid such as "UTC") the session time zone.
  virtual void setTimeZone(const kbu::OUString& zoneName) = 0;
  // `dateTime`, local to zone `sourceZone`, as a date-time local to
  // `targetZone`.
  virtual DateTime convertBetweenTimeZones(const DateTime& dateTime, const kbu::OUString& sourceZone,
                                           const kbu::OUString& targetZone) = 0;
  virtual kbu::OUString getTimeZone() = 0;
};
OBX_INTERFACE_REF(XScheduleSession)

class XScheduleSessionFactory : public XInterface {
  OBX_INTERFACE(XScheduleSessionFactory, XInterface)
  // Opens a session logged in as `user`. Answers an empty reference when no
  // calendar server can be reached; a refused login throws the server's
  // exception and opens nothing.
  virtual XScheduleSessionRef createSession(const kbu::OUString& user, const kbu::OUString& password) = 0;
};
OBX_INTERFACE_REF(XScheduleSessionFactory)

// Offered by objects that belong to one session (cursors).
class XScheduleSessionSupplier : public XInterface {
  OBX_INTERFACE(XScheduleSessionSupplier, XInterface)
  // The session that created this object; the same for its whole life.
  virtual XScheduleSessionRef getSession() = 0;
};
OBX_INTERFACE_REF(XScheduleSessionSupplier)

// The session manager of the calendar client components (the service
// "com.zor.brix.schedule.ScheduleManager").
class XScheduleSessionManager : public XInterface {
  OBX_INTERFACE(XScheduleSessionManager, XInterface)
  // The session behind a schedule object (a property set whose
  // "EventCursorDescriptor" and "TaskCursorDescriptor" are cursor
  // descriptors). A caller that wants a session of its own clones the
  // answer: the clone is an XScheduleSession that also offers
  // XScheduleCursorFactory.
  virtual XCloneableRef getScheduleSession(const XPropertySetRef& scheduleObject) = 0;
};
OBX_INTERFACE_REF(XScheduleSessionManager)
