// CxAccessProvider: the access chain of one owner's container of one type for
// one session user, and the access paths through which a data view reads,
// writes and queries it.
//
// Chains by container type (FA a filter layer, RA a rights layer):
//   "Resources"   FA(container, CxResourcePreFilter) < RA(CxResourceRestrictor)
//   "TimeZones"   RA(container, CxTZRestrictor)
//   "Tasks"       FA(container, CxTaskPreFilter) < RA(CxScheduleItemRestrictor)
//                 < FA(CxTaskFilter)
//   "Events"      FA(container, CxScheduleItemPreFilter)
//                 < RA(CxScheduleItemRestrictor) < FA(CxEventFilter)
//                 < CxSmartRecurrenceUpdateAccess
//   "BusyRanges"  the owner's events: FA(CxScheduleItemPreFilter)
//                 < RA(CxBusyRangeRestrictor) < FA(CxEventFilter), for the
//                 local owner named by the calendar URL given as owner
//   any other     nothing: every path gives null, no query is built; the data
//                 view answers such a type itself (ContainerNotExistsException)
//
// Access paths of GetAccess (a missing layer gives null):
//   "Rights"                    the rights layer
//   "Client.Rights"             the client layer, else the rights layer
//   "Recurring.Client.Rights"   the occurrence layer (events only)
//   "BusyRanges.Client.Rights"  the client layer
//   ""                          the client layer, when the record class is
//                               exactly CxEvent or CxTask and the session has
//                               full rights on the owner's items
//   "Interop"                   the client layer, to the interoperability
//                               session only (below)
//   any other                   null
// Queries of CreateQuery, over the named layer:
//   "Rights"                    CxSimpleQuery (rights layer)
//   "Client.Rights"             CxTimeConverterQuery (client layer; no
//                               fallback to the rights layer)
//   "Recurring.Client.Rights"   CxRecurrentEventsQuery (client layer)
//   "BusyDays.Client.Rights"    CxBusyDaysQuery (client layer)
//   "Reminders.Client.Rights"   CxReminderQuery (client layer)
//   "BusyRanges.Client.Rights"  CxBusyRangeQuery (client layer)
//   "" with the trusted flag    CxSimpleQuery over the bare container, with no
//                               filter and no rights: for internal callers
//                               only, never for a client's request
//   any other, "Interop"        null
//
// The interoperability session (the session user is the server-to-server
// account, uid CxInteropAccountUid, and its record exists): GetAccess serves
// it "Interop" and nothing else, and only while the provider belongs to this
// server's own delivery session (the in-process flag) or the server options
// hold true in "Enable" of "CoreReceiveOptions" (read at each call; options
// without that group or value count as false). Its queries are only those
// other servers ask for: "BusyRanges.Client.Rights" over "BusyRanges" and
// "Rights" over "TimeZones". For "Resources" the account is no
// interoperability session (delivery looks participants up by login there).
// Whatever its record's flags say, the account has no administrator's rights
// in the chains built for it:
//   - "Resources" and "TimeZones": read only; of resources it reads what any
//     user reads of another user's record, without "TimeModifiers";
//   - "Events" and "Tasks": it creates, changes and removes only copies of
//     items organised elsewhere (an item whose organizer is the container's
//     owner is neither made, changed nor removed, and reads blank), and it
//     applies participants' replies (write mode 2) as the schedule-item
//     restrictor allows them to the reply sender it was given.
//
// Lifetime: a provider is counted (pyx::OReference): create it with new and
// hold it through pyx::ORef; the last reference deletes it, and with it its
// layers. The layers that GetAccess returns stay valid while the caller holds
// a reference. Every query that CreateQuery returns holds one itself until it
// is destroyed, so a login or the end of the data view that drops the view's
// references never frees a chain that a running job or a live query uses.
// The container, the "TimeZones" container, the session zone and the service
// are not owned and must outlive every reference.
//
// Thread safety: GetAccess, CreateQuery and SetTimeZone may be called from
// several jobs of one data view at once. The layers never change after
// construction; the session zone is guarded by the provider's mutex, and the
// layers' own state by their locks (see accesslayers.h and the filters and
// restrictors).
//
// Failure: the constructor throws ContainerNotExistsException (by pointer,
// pyxThrow) for "BusyRanges" with an owner that is not the calendar URL of a
// resource of this server; nothing is built then. Everything else is
// answered with null.
#pragma once

#include <memory>
#include <mutex>

#include "access/calendarservice.h"
#include "kbu/oustring.h"
#include "obx/beans.h"
#include "objectmodel/requestvalues.h"
#include "pyx/object.h"

class CxObjectContainer;
class CxPropertyFilterAccess;
class CxQuery;
class CxRestrictedAccess;
class CxScheduleItemRestrictor;
class CxSmartRecurrenceUpdateAccess;
class CxTimeZone;
class ICxObjectAccess;
class ICxReplySender;

// The uid of the server-to-server account.
extern const kbu::OUString CxInteropAccountUid;

// What a provider needs of the calendar service beyond the chain's needs.
class ICxAccessProviderService : public ICxCalendarService {
 public:
  // The server options as a property set; among them "CoreReceiveOptions",
  // a property set with the boolean "Enable". May be empty. Reading it may
  // throw platform exceptions (by pointer); they count as "no value".
  virtual XPropertySetRef GetOptions() = 0;
};

class CxAccessProvider : public pyx::OReference {
 public:
  // `inProcess`: the data view is this server's own server-to-server
  // delivery session. `zone` (the session zone, may be null), `timeZones` (the
  // service's "TimeZones" container) and `container` (the record container of
  // this owner and type; for "BusyRanges" the local owner's "Events") are not
  // owned; a null container builds nothing. `replySender` names the origin of
  // a send protocol's session (null for every other session): only its
  // participants' replies are applied (see replysender.h).
  CxAccessProvider(unsigned char inProcess, ICxAccessProviderService& service, CxTimeZone* zone,
                   CxObjectContainer* timeZones, const kbu::OUString& userUid, const kbu::OUString& owner,
                   CxObjectContainer* container, const kbu::OUString& containerType,
                   std::shared_ptr<ICxReplySender> replySender = nullptr);
  CxAccessProvider(const CxAccessProvider&) = delete;
  CxAccessProvider& operator=(const CxAccessProvider&) = delete;

  // The layer the path names (see the table above); null when it is not
  // served. Owned by the provider.
  ICxObjectAccess* GetAccess(const kbu::OUString& path);
  // A new live query for the path, not started and owned by the caller, or
  // null when the path yields none. `query` and `names` are copied and their
  // names translated through the layer queried. Only internal callers that
  // may read a container without rights checks set `trusted`.
  // REQUIRES: the caller holds a reference (the query takes another).
  // Throws what the query's constructor throws (CxCompileException,
  // IllegalArgumentException).
  CxQuery* CreateQuery(const kbu::OUString& path, const CxPropertySetQuery& query, const CxPropertyNameList& names,
                       unsigned char trusted);
  // The new session zone (may be null), for the client layer and the
  // occurrence layer now and for queries built later; queries built before
  // keep theirs (the data view hands it to them).
  void SetTimeZone(CxTimeZone* zone);

  // The owner (for "BusyRanges" the local owner's uid) and the container type
  // by which the data view finds the provider again.
  const kbu::OUString& GetOwner() const { return aOwner; }
  const kbu::OUString& GetContainerType() const { return aContainerType; }
  // Whether the session is the interoperability session (never for
  // "Resources").
  bool IsInteropSession() const { return bInteropSession; }
  // The rights layer; null when the type has none.
  CxRestrictedAccess* GetRestrictedAccess() const { return pLayer2.get(); }
  CxTimeZone* GetTimeZone() const;

 protected:
  // Deletes the occurrence layer, the client layer, the rights layer and the
  // pre-filter layer, in this order.
  ~CxAccessProvider() override;

 private:
  void BuildResources(const kbu::OUString& userUid);
  void BuildTimeZones(const kbu::OUString& userUid);
  void BuildItems(const kbu::OUString& userUid, std::shared_ptr<ICxReplySender> replySender, bool events);
  void BuildBusyRanges();
  // Whether the options let other servers deliver through "Interop".
  bool ReceiveEnabled();
  // Whether the interoperability session may run a query of this path.
  bool InteropMayQuery(const kbu::OUString& path) const;

  CxObjectContainer* pContainer;                          // not owned
  std::unique_ptr<CxPropertyFilterAccess> pLayer1;        // pre-filter; may be null
  std::unique_ptr<CxRestrictedAccess> pLayer2;            // rights; may be null
  std::unique_ptr<CxPropertyFilterAccess> pLayer3;        // client; may be null
  CxObjectContainer* pTimeZones;                          // not owned
  std::unique_ptr<CxSmartRecurrenceUpdateAccess> pLayerOccurrences;  // events only
  ICxAccessProviderService& rService;
  bool bInteropSession = false;
  bool bInProcess;
  kbu::OUString aOwner;
  kbu::OUString aContainerType;
  // The restrictor of the rights layer of "Events" and "Tasks" (owned by that
  // layer), for the full-rights test of the empty path.
  CxScheduleItemRestrictor* pItemRestrictor = nullptr;
  mutable std::mutex aMutex;
  CxTimeZone* pSessionZone;  // guarded by aMutex; not owned
};
