// What the upgrades of stored calendar records need of the process-wide
// calendar service: the calendar URL of a local resource and the name of a
// resource, both answered from the service's open "Resources" container.
//
// The calendar service, built in a later layer, implements
// ICxCalendarServiceLink and installs it with CxSetCalendarServiceLink while
// it exists. The upgrades reach the service only through this link, never
// through a data view: creating and releasing a data view inside a container
// load could end the last data view of the process and so start the clean-up
// of removed records in the middle of that load.
//
// Contract for implementations: the operations are called while a record
// container is being loaded, in the thread that loads it, which may hold the
// service's (recursive) mutex. They read the "Resources" container and must
// not create or release data views, schedule or wait for jobs, or open other
// containers. No failure is reported: a uid without a resource gives none.
//
// Without a link installed the upgrades do what does not need the service
// and leave the rest as it was stored.
//
// Thread safety: the link is read through an atomic pointer; the object must
// stay alive until it is uninstalled and no load still uses it.
#pragma once

#include <optional>

#include "kbu/oustring.h"

class ICxCalendarServiceLink {
 public:
  virtual ~ICxCalendarServiceLink() = default;

  // The calendar URL of the local resource whose "Uid" is `uid` (made from
  // the service's host name and port and the resource's "Login"); none when
  // no resource has that uid.
  virtual std::optional<kbu::OUString> LocalOwnerUidToCalendarURL(const kbu::OUString& uid) = 0;

  // The "Name" of the resource whose "Uid" is `uid` (the empty uid included);
  // none when no resource has that uid.
  virtual std::optional<kbu::OUString> GetResourceName(const kbu::OUString& uid) = 0;
};

// Installs `link` (not owned) for the whole process; null uninstalls.
// Answers the link installed before.
ICxCalendarServiceLink* CxSetCalendarServiceLink(ICxCalendarServiceLink* link);
ICxCalendarServiceLink* CxGetCalendarServiceLink();
