// ICxEventListener: the occurrence callbacks through which a query that owns
// a recurring-events query (busy days, reminders, busy ranges) receives that
// query's rows instead of change lists.
//
// The row uid is an occurrence uid (series uid, "\", UTC start date number,
// "\", UTC start time number) for an occurrence of a recurring event, and the
// event's own uid for a non-recurring one. The values are those the
// recurring-events query would have put in the row: the owner's names read
// through the access, and for an occurrence its "StartDate" and "EndDate" in
// the session zone.
//
// Threading: called in the thread that runs the owning query's scan or that
// changed the container, under the container's lock (shared for the scan,
// exclusive for changes). The event stays valid for the call only.
#pragma once

#include "kbu/oustring.h"
#include "objectmodel/requestvalues.h"

class CxEvent;

class ICxEventListener {
 public:
  virtual ~ICxEventListener() = default;
  // A row entered the result.
  virtual void EventInserted(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) = 0;
  // A row left the result.
  virtual void EventRemoved(CxEvent* event, const kbu::OUString& uid) = 0;
  // A row of the result changed; `values` holds the changed values only.
  virtual void EventModified(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) = 0;
};
