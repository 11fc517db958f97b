/*
 * Builds the chain of access layers that one session uses on one container, and hands out either a
 * layer or a live query by access path. The constructor picks a builder by container type. A full
 * chain runs container, pre-filter, restrictor, client filter and, for events, the occurrence
 * layer; shorter chains leave members null, and a null layer means the path is not served. Each
 * layer points to the one beneath without owning it, so the chain is taken down from the top.
 * Queries hold a reference to the provider, which keeps the layers they read through alive.
 */
#include "access/accessprovider.h"

#include <type_traits>
#include <utility>

#include "access/accesslayers.h"
#include "access/adminrestrictors.h"
#include "access/busydaysquery.h"
#include "access/busyrangequery.h"
#include "access/itemfilters.h"
#include "access/itemprefilters.h"
#include "access/recurrenteventsquery.h"
#include "access/reminderquery.h"
#include "access/resourceprefilter.h"
#include "access/scheduleitemrestrictor.h"
#include "access/simplequery.h"
#include "access/smartrecurrenceupdateaccess.h"
#include "chainvalues.h"
#include "client_api/exceptions.h"
#include "datamodel/event.h"
#include "datamodel/task.h"
#include "interoprestrictors.h"
#include "objectmodel/objectcontainer.h"
#include "providerquery.h"
#include "pyx/exception.h"

const kbu::OUString CxInteropAccountUid(u"interoperability");

namespace {

const kbu::OUString kResources(u"Resources");
const kbu::OUString kTimeZones(u"TimeZones");
const kbu::OUString kTasks(u"Tasks");
const kbu::OUString kEvents(u"Events");
const kbu::OUString kBusyRanges(u"BusyRanges");

// A path reads from the outermost layer inwards: "Client.Rights" is the client filter over the
// restrictor. The three query-only kinds, busy days, reminders and busy ranges, also sit on
// "Client.Rights".
const kbu::OUString kRights(u"Rights");
const kbu::OUString kClientRights(u"Client.Rights");
const kbu::OUString kRecurring(u"Recurring.Client.Rights");
const kbu::OUString kBusyDays(u"BusyDays.Client.Rights");
const kbu::OUString kReminders(u"Reminders.Client.Rights");
const kbu::OUString kBusyRangesPath(u"BusyRanges.Client.Rights");
const kbu::OUString kInterop(u"Interop");

// Whether `userUid` names the server-to-server account's existing record.
bool IsInteropAccount(CxObjectContainer& resources, const kbu::OUString& userUid) {
  // A record marked as removed counts as missing, so a session under this uid is then built like
  // an ordinary user's.
  bool live = false;
  if (userUid == CxInteropAccountUid)
    cxchain::WithRecord(resources, userUid,
                        [&](const CxContainerObject* record) { live = record && !record->bRemoved; });
  return live;
}

// A copy of `query` with its condition names translated through `access`.
CxPropertySetQuery Translated(const CxPropertySetQuery& query, const ICxObjectAccess& access) {
  // Translation writes into its argument, and the caller's query is const, hence the copy.
  CxPropertySetQuery copy(query);
  access.TranslatePropertyQueries(copy.aQuery);
  return copy;
}

// A copy of `names`, translated through `access` when `translate`.
CxPropertyNameList Names(const CxPropertyNameList& names, const ICxObjectAccess& access, bool translate) {
  CxPropertyNameList copy(names);
  if (translate) access.TranslatePropertyNames(copy);
  return copy;
}

// A query of kind Q that holds a reference to `provider`.
template <class Q, class... Args>
CxQuery* NewQuery(CxAccessProvider* provider, CxObjectContainer* container, Args&&... args) {
  // The query reads through raw pointers into the provider's chain. The reference it carries is
  // what stops the provider from going while the query is still open.
  return new CxProviderQuery<Q>(pyx::ORef<CxAccessProvider>(provider), container, std::forward<Args>(args)...);
}

}  // namespace

CxAccessProvider::CxAccessProvider(unsigned char inProcess, ICxAccessProviderService& service, CxTimeZone* zone,
                                   CxObjectContainer* timeZones, const kbu::OUString& userUid,
                                   const kbu::OUString& owner, CxObjectContainer* container,
                                   const kbu::OUString& containerType, std::shared_ptr<ICxReplySender> replySender)
    : pContainer(container),
      pTimeZones(timeZones),
      rService(service),
      bInProcess(inProcess != 0),
      aOwner(owner),
      aContainerType(containerType),
      pSessionZone(zone) {
  // Must come before the builders: they choose their restrictor by this flag.
  bInteropSession = IsInteropAccount(rService.GetResources(), userUid);
  if (aContainerType == kResources) {
    BuildResources(userUid);
  } else if (aContainerType == kTimeZones) {
    BuildTimeZones(userUid);
  } else if (aContainerType == kTasks) {
    BuildItems(userUid, std::move(replySender), false);
  } else if (aContainerType == kEvents) {
    BuildItems(userUid, std::move(replySender), true);
  } else if (aContainerType == kBusyRanges) {
    BuildBusyRanges();
  } else {
    pContainer = nullptr;  // serves nothing, not even a trusted query
  }
  // The client filter is constructed without a zone, so this call gives it its first one. It has
  // to follow the builders, since it reaches only layers that exist.
  SetTimeZone(zone);
}

CxAccessProvider::~CxAccessProvider() {
  // No notification may reach a layer or a restrictor while it is destroyed:
  // the chain leaves the container and the "Resources" container first (each
  // removal waits for a notification under way).
  CxObjectContainer& resources = rService.GetResources();
  // In an interoperability session the item restrictor sits inside the interop restrictor, so the
  // two are separate listeners and both must go. In an ordinary item session both lines name the
  // same object.
  if (pItemRestrictor) resources.RemoveModifiedListener(pItemRestrictor);
  if (pLayer2) resources.RemoveModifiedListener(&pLayer2->GetRestrictor());
  // Only the lowest layer is attached to the container itself: the pre-filter where there is one,
  // otherwise the restrictor, as for time zones. A layer exists only if there was a container, so
  // the pointer needs no check here.
  if (pLayer1)
    pContainer->RemoveModifiedListener(pLayer1.get());
  else if (pLayer2)
    pContainer->RemoveModifiedListener(pLayer2.get());
  pLayerOccurrences.reset();
  pLayer3.reset();
  pLayer2.reset();
  pLayer1.reset();
}

void CxAccessProvider::BuildResources(const kbu::OUString& userUid) {
  // Delivery looks participants up here by login: no interoperability
  // session, but no administrator either.
  const bool interopAccount = bInteropSession;
  // With the flag cleared, GetAccess and CreateQuery treat the session as an ordinary one, so
  // "Rights" is served. The local copy above still selects the interop restrictor.
  bInteropSession = false;
  if (!pContainer) return;
  pLayer1 = std::make_unique<CxPropertyFilterAccess>(pContainer, std::make_unique<CxResourcePreFilter>(rService));
  std::unique_ptr<CxRestrictor> restrictor;
  if (interopAccount)
    restrictor = std::make_unique<CxInteropResourceRestrictor>();
  else
    restrictor = std::make_unique<CxResourceRestrictor>(rService.GetResources(), userUid);
  pLayer2 = std::make_unique<CxRestrictedAccess>(pLayer1.get(), std::move(restrictor));
}

// Time zones get a restrictor directly over the container and no client filter. "Client.Rights"
// therefore yields the restrictor from GetAccess, but no query from CreateQuery.
void CxAccessProvider::BuildTimeZones(const kbu::OUString& userUid) {
  if (!pContainer) return;
  std::unique_ptr<CxRestrictor> restrictor;
  if (bInteropSession)
    restrictor = std::make_unique<CxReadOnlyRestrictor>();
  else
    restrictor = std::make_unique<CxTZRestrictor>(rService.GetResources(), userUid);
  pLayer2 = std::make_unique<CxRestrictedAccess>(pContainer, std::move(restrictor));
}

void CxAccessProvider::BuildItems(const kbu::OUString& userUid, std::shared_ptr<ICxReplySender> replySender,
                                  bool events) {
  // The client filters take the time-zone container by reference, so without it no chain is built
  // and every path answers null.
  if (!pContainer || !pTimeZones) return;
  if (events)
    pLayer1 = std::make_unique<CxPropertyFilterAccess>(pContainer,
                                                       std::make_unique<CxScheduleItemPreFilter>(rService, aOwner));
  else
    pLayer1 =
        std::make_unique<CxPropertyFilterAccess>(pContainer, std::make_unique<CxTaskPreFilter>(rService, aOwner));

  auto items = std::make_unique<CxScheduleItemRestrictor>(rService, aContainerType, aOwner, userUid,
                                                          std::move(replySender), pContainer);
  // Taken before the unique_ptr is moved on. The pointer stays valid as long as layer 2, which
  // ends up owning the restrictor directly or through the interop wrapper.
  pItemRestrictor = items.get();
  std::unique_ptr<CxRestrictor> restrictor;
  if (bInteropSession)
    restrictor = std::make_unique<CxInteropItemRestrictor>(std::move(items), rService, *pContainer, aOwner);
  else
    restrictor = std::move(items);
  pLayer2 = std::make_unique<CxRestrictedAccess>(pLayer1.get(), std::move(restrictor));

  std::unique_ptr<CxPropertyFilter> client;
  if (events)
    client = std::make_unique<CxEventFilter>(rService, *pTimeZones, aOwner);
  else
    client = std::make_unique<CxTaskFilter>(rService, *pTimeZones, aOwner);
  pLayer3 = std::make_unique<CxPropertyFilterAccess>(pLayer2.get(), std::move(client));
  // Only events have occurrences to address; for tasks the layer stays null and so does the
  // "Recurring.Client.Rights" access.
  if (events)
    pLayerOccurrences = std::make_unique<CxSmartRecurrenceUpdateAccess>(pLayer3.get(), pTimeZones, pSessionZone);
}

// Serves free/busy data from the same event filters as an item chain, but with a restrictor that
// blanks everything except dates, recurrence and busy type. The given owner is replaced by the
// local uid first, because both filters work with that uid. An owner that cannot be mapped throws
// before any layer exists.
void CxAccessProvider::BuildBusyRanges() {
  kbu::OUString local;
  if (!rService.CalendarURLToLocalOwnerUid(aOwner, local)) pyxThrow(new ContainerNotExistsException());
  aOwner = local;
  if (!pContainer || !pTimeZones) return;
  pLayer1 = std::make_unique<CxPropertyFilterAccess>(pContainer,
                                                     std::make_unique<CxScheduleItemPreFilter>(rService, aOwner));
  pLayer2 = std::make_unique<CxRestrictedAccess>(pLayer1.get(), std::make_unique<CxBusyRangeRestrictor>());
  pLayer3 = std::make_unique<CxPropertyFilterAccess>(pLayer2.get(),
                                                     std::make_unique<CxEventFilter>(rService, *pTimeZones, aOwner));
}

// Whether the options enable receiving. The options are read afresh on each call, so a changed
// setting applies to the next GetAccess. A missing service, group or value, or a pyx exception on
// the way, counts as disabled.
bool CxAccessProvider::ReceiveEnabled() {
  try {
    const XPropertySetRef options = rService.GetOptions();
    if (!options.is()) return false;
    XInterfaceRef group;
    if (!options->getPropertyValue(kbu::OUString(u"CoreReceiveOptions")).get(group)) return false;
    const XPropertySetRef receive(group, 0);
    bool enable = false;
    return receive.is() && receive->getPropertyValue(kbu::OUString(u"Enable")).get(enable) && enable;
  } catch (pyx::OBaseException* e) {
    pyxSalvageException(e);
    return false;
  }
}

// Returns a layer still owned by the provider, or null when the path is unknown, refused or has no
// layer in this chain.
ICxObjectAccess* CxAccessProvider::GetAccess(const kbu::OUString& path) {
  if (bInteropSession) {
    // An interoperability session gets the "Interop" path and nothing else. A caller outside the
    // process also needs receiving to be enabled; an in-process one does not.
    if (path != kInterop || (!bInProcess && !ReceiveEnabled())) return nullptr;
    return pLayer3.get();
  }
  if (path == kRights) return pLayer2.get();
  if (path == kClientRights) {
    // Resources and time zones have no client filter, so their restrictor is already the outermost
    // layer.
    if (pLayer3) return pLayer3.get();
    return pLayer2.get();
  }
  if (path == kRecurring) return pLayerOccurrences.get();
  if (path == kBusyRangesPath) return pLayer3.get();
  // The empty path gives the client layer of an events or tasks container, and only to a user whom
  // the item restrictor grants full rights. Other containers answer null.
  if (path.isEmpty()) {
    CxObjectClassBase* recordClass = pContainer ? &pContainer->GetRecordClass() : nullptr;
    const bool item = recordClass == &CxEvent::StaticGetClass() || recordClass == &CxTask::StaticGetClass();
    if (item && pItemRestrictor && pItemRestrictor->HasFullRights()) return pLayer3.get();
  }
  return nullptr;
}

// The two reads left to an interoperability session: busy ranges from their own container and time
// zones through the restrictor. The container type is checked as well, so "Rights" on events is
// refused.
bool CxAccessProvider::InteropMayQuery(const kbu::OUString& path) const {
  return (path == kBusyRangesPath && aContainerType == kBusyRanges) ||
         (path == kRights && aContainerType == kTimeZones);
}

// Returns a new query that has not been started, or null when the path is refused or not served.
// The interoperability check stands first, so even a trusted call with an empty path is refused in
// such a session.
CxQuery* CxAccessProvider::CreateQuery(const kbu::OUString& path, const CxPropertySetQuery& query,
                                       const CxPropertyNameList& names, unsigned char trusted) {
  if (bInteropSession && !InteropMayQuery(path)) return nullptr;
  if (path.isEmpty()) {
    if (!trusted || !pContainer) return nullptr;
    // A trusted query reads the container itself, with no filter or restrictor in between, so
    // names and conditions are translated by the container too.
    return NewQuery<CxSimpleQuery>(this, pContainer, pContainer, Names(names, *pContainer, true),
                                   Translated(query, *pContainer));
  }
  if (path == kRights) {
    if (!pLayer2) return nullptr;
    return NewQuery<CxSimpleQuery>(this, pContainer, pLayer2.get(), Names(names, *pLayer2, true),
                                   Translated(query, *pLayer2));
  }
  if (!pLayer3) return nullptr;
  ICxObjectAccess* client = pLayer3.get();
  if (path == kClientRights)
    return NewQuery<CxTimeConverterQuery>(this, pContainer, client, Names(names, *client, true),
                                          Translated(query, *client));
  // The recurring-events query and the queries that fold its occurrences
  // (these translate the names against their own row classes).
  CxTimeZone* zone = GetTimeZone();
  // The pointer argument is always null and only carries the query class into the lambda.
  // Conditions are translated through the client layer for every kind; output names only where the
  // rows are events themselves.
  auto occurrences = [&](auto* kind, bool translateNames) -> CxQuery* {
    using Q = std::remove_pointer_t<decltype(kind)>;
    return NewQuery<Q>(this, pContainer, zone, pTimeZones, client, Names(names, *client, translateNames),
                       Translated(query, *client));
  };
  if (path == kRecurring) return occurrences(static_cast<CxRecurrentEventsQuery*>(nullptr), true);
  if (path == kBusyDays) return occurrences(static_cast<CxBusyDaysQuery*>(nullptr), false);
  if (path == kReminders) return occurrences(static_cast<CxReminderQuery*>(nullptr), false);
  if (path == kBusyRangesPath) return occurrences(static_cast<CxBusyRangeQuery*>(nullptr), false);
  return nullptr;
}

void CxAccessProvider::SetTimeZone(CxTimeZone* zone) {
  // Held across all three assignments, so that two concurrent calls cannot leave the filter with
  // one zone and the occurrence layer with another.
  std::lock_guard lock(aMutex);
  pSessionZone = zone;
  if (pLayer3) pLayer3->GetFilter().SetTimeZone(zone);
  if (pLayerOccurrences) pLayerOccurrences->SetTimeZone(zone);
}

CxTimeZone* CxAccessProvider::GetTimeZone() const {
  // Waits for a zone change under way, so the zone returned has already reached the layers.
  std::lock_guard lock(aMutex);
  return pSessionZone;
}
