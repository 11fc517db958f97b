// ICxCalendarService: what the access chain needs of the process-wide
// calendar service, which is built in a later layer and implements this
// interface; the chain's filters and restrictors are handed it at
// construction (not owned: it outlives every chain).
//
// Contract for implementations:
// - No operation may block on a host-name lookup. They run inside write jobs
//   and change notifications, in the thread that writes a container and
//   possibly while that container is locked exclusively. Host names are
//   compared against what the service knows already (its own names, answers
//   cached from earlier lookups); a lookup that is needed is deferred.
// - They may read the "Resources" container (through its locked operations)
//   but must not write any container, create or release data views, or wait
//   for jobs.
// - Nothing is reported; unknown input gives the answers described below.
//
// Thread safety: every operation may be called from any thread.
#pragma once

#include "kbu/oustring.h"

class CxObjectContainer;

class ICxCalendarService {
 public:
  virtual ~ICxCalendarService() = default;

  // The "Resources" container (records of CxResource) and the "TimeZones"
  // container (records of CxTimeZone).
  virtual CxObjectContainer& GetResources() = 0;
  virtual CxObjectContainer& GetTimeZones() = 0;

  // The service's host name (the machine's, or "localhost" without a port)
  // and its port (empty when it has none).
  virtual kbu::OUString GetHostName() = 0;
  virtual kbu::OUString GetPort() = 0;

  // True with the "Uid" of the local resource in `uid` when `url` parses as a
  // calendar URL, names this server (equal or known-equal host names and an
  // equal port) and its user part is the "Login" of a resource that is not
  // removed; false otherwise, `uid` unchanged.
  virtual bool CalendarURLToLocalOwnerUid(const kbu::OUString& url, kbu::OUString& uid) = 0;

  // Removes the port of `url` when it names this server; otherwise leaves it.
  virtual void CutPortIfLocalCoreURL(kbu::OUString& url) = 0;

  // The canonical name of `host` when the service already knows it (a cached
  // answer), true; false when it does not know it yet (it may then look the
  // name up later, outside the caller's job; see CxHostNameCache).
  virtual bool GetCanonicalHostName(const kbu::OUString& host, kbu::OUString& canonical) = 0;
};

// The calendar URL of the user `login` on this server: the service's host
// name and port, that login and an empty path.
kbu::OUString CxLocalCalendarURL(ICxCalendarService& service, const kbu::OUString& login);

// Whether two participant URLs name the same user on the same server,
// without looking host names up: texts that are no calendar URLs compare as
// texts; two URLs of local users compare by the resources they name; other
// calendar URLs need equal ports, users and paths, and, with a port,
// host names that are equal ignoring ASCII case or that the service already
// knows under one canonical name; without a port equal texts.
bool CxSameCalendarURL(ICxCalendarService& service, const kbu::OUString& a, const kbu::OUString& b);
