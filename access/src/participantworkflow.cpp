// The participant workflow of CxScheduleItemRestrictor: what a write of the
// restrictor's own session sends to participants and organizers, and how
// participant lists are reduced and their URLs normalised.
#include "access/accessmode.h"
#include "access/calendarservice.h"
#include "access/scheduleitemrestrictor.h"
#include "chainvalues.h"
#include "datamodel/calendarurls.h"
#include "datamodel/resource.h"
#include "datamodel/task.h"
#include "datamodel/timezone.h"
#include "objectmodel/basictypes.h"
#include "obx/servicemanager.h"
#include "pyx/exception.h"
#include "scheduleitemrestrictor_impl.h"

using namespace cxchain;

namespace {

const kbu::OUString kOwner(u"Owner");
const kbu::OUString kParticipants(u"Participants");

// The send protocols by URL scheme; any other scheme has none.
struct SendProtocol {
  // Compared with the text before the first colon, so it is stored without one.
  const char16_t* pScheme;
  const char16_t* pService;
};
constexpr SendProtocol kSendProtocols[] = {
    {u".schedule", u"com.zor.brix.schedule.ScheduleSendProtocol.schedule"},
    {u"mailto", u"com.zor.brix.schedule.ScheduleSendProtocol.mailto"},
};

}  // namespace

// Top of this thread's stack of open writes, linked through pOuter. A write begun inside another
// one, even by a different restrictor, sits above it until its EndWrite.
thread_local CxScheduleItemRestrictor::WriteContext* CxScheduleItemRestrictor::tWrite = nullptr;

// Must be paired with EndWrite, which frees the context. A null record opens a write that OwnWrite
// accepts for whichever record it is asked about.
void CxScheduleItemRestrictor::BeginWrite(const CxContainerObject* record, short mode) {
  tWrite = new WriteContext{this, record, mode, {}, tWrite};
}

// Pops the context and, when the write succeeded, delivers what was queued in aSends, in queue
// order. Nothing goes out earlier, so a failed write notifies nobody. The call has no effect while
// another restrictor's context is on top, hence begin and end calls must nest strictly.
void CxScheduleItemRestrictor::EndWrite(bool written) {
  WriteContext* write = tWrite;
  if (!write || write->pRestrictor != this) return;
  // Popped before sending: a write that a protocol starts on this thread then sees the outer
  // context and cannot add to the list being walked.
  tWrite = write->pOuter;
  std::unique_ptr<WriteContext> owned(write);
  if (!written) return;
  for (const Send& send : write->aSends) {
    // Send protocols report nothing; one that fails must not keep the
    // others from their deliveries.
    try {
      XScheduleProtocolProviderRef provider = GetProtocolProvider(send.aUrl);
      if (!provider.is()) continue;
      XScheduleWriteContainerRef target(provider->getScheduleProtocol(send.aUrl, send.aContainerType).get(),
                                        obx::kQuery);
      if (target.is()) target->updateRecord(send.nKind, send.aUid, send.aValues);
    } catch (pyx::OBaseException* e) {
      pyxSalvageException(e);
    }
  }
}

// Finds this restrictor's innermost open write, passing over those of other restrictors. The
// search ends there: if that write is for another record the result is null, even if one further
// out would match.
CxScheduleItemRestrictor::WriteContext* CxScheduleItemRestrictor::OwnWrite(const CxContainerObject* record) const {
  for (WriteContext* write = tWrite; write; write = write->pOuter)
    if (write->pRestrictor == this) {
      if (write->nMode == CxWriteModeReply) return nullptr;  // a reply sends nothing further
      return !write->pRecord || write->pRecord == record ? write : nullptr;
    }
  return nullptr;
}

// The scheme is compared exactly, so "mailto:a" finds the second entry and "MAILTO:a" finds none.
// With no colon, no listed scheme or no service manager the result is an empty reference, and
// EndWrite skips that receiver.
XScheduleProtocolProviderRef CxScheduleItemRestrictor::GetProtocolProvider(const kbu::OUString& url) {
  const int32_t colon = url.indexOf(u':');
  if (colon < 0) return XScheduleProtocolProviderRef();
  const kbu::OUString scheme = url.copy(0, colon);
  for (const SendProtocol& protocol : kSendProtocols) {
    if (scheme != kbu::OUString(protocol.pScheme)) continue;
    XMultiServiceFactoryRef manager = obx::getProcessServiceManager();
    if (!manager.is()) break;
    return XScheduleProtocolProviderRef(manager->createInstance(kbu::OUString(protocol.pService)).get(), obx::kQuery);
  }
  return XScheduleProtocolProviderRef();
}

namespace {

// The item's public values; `overlay` values replace those of the same name.
// Then every "DateTime" value goes to UTC from the item's zone.
CxPropertyValueList PublicValues(ICxCalendarService& service, const CxScheduleItem& item,
                                 const CxPropertyValueList* overlay) {
  CxPropertyNameList names;
  item.GetPublicPropertyNames(names);
  CxPropertyValueList values;
  item.GetPropertyValues(values, &names);
  if (overlay)
    for (unsigned short i = overlay->Count(); i-- > 0;) {
      const CxPropertyValue& entry = *overlay->GetObject(i);
      // Overlay names the item does not publish are ignored: the overlay can replace values but
      // not add any.
      const unsigned short pos = FindName(values, entry.aPropertyName);
      if (pos != CxNoPosition) values.GetObject(pos)->aValue = entry.aValue;
    }
  const CxTimeZone* zone = nullptr;
  WithRecord(service.GetTimeZones(), item.aTimeZoneUid, [&](const CxContainerObject* record) {
    if (record && !record->bRemoved) zone = static_cast<const CxTimeZone*>(record);
  });
  // When the zone record is absent or marked removed, the times go out as stored.
  if (zone)
    for (unsigned short i = values.Count(); i-- > 0;) {
      CxAny& value = values.GetObject(i)->aValue;
      if (value.GetType() == DateTime_GetPropertyType()) zone->ConvertToUTC(*static_cast<DateTime*>(value.Get()));
    }
  return values;
}

kbu::OUString ContainerTypeOf(const CxScheduleItem& item) {
  return kbu::OUString(item.GetClass().IsDerivedOf(CxTask::StaticGetClass()) ? u"Tasks" : u"Events");
}

}  // namespace

Sequence<PropertyValue> CxScheduleItemRestrictor::GetItemProperties(const CxScheduleItem& item) {
  return PublicValues(rService, item, nullptr).GetPropertyValues();
}

// Queues a REQUEST for each receiver on the new list and a CANCEL for each old receiver that has
// left it or no longer takes updates. Going from {A, B} to {A, C}, all taking updates, A and C get
// a REQUEST and B a CANCEL. A null list counts as empty, so a null newList cancels all former
// receivers.
void CxScheduleItemRestrictor::FireParticipantJobs(WriteContext& write, const CxScheduleItem& item,
                                                   const CxParticipantList* newList,
                                                   const CxParticipantList* oldList) {
  const kbu::OUString organizer = item.GetOwnerUid();
  // The values are built for the first receiver and shared by the rest, so an item without
  // receivers costs no property reads.
  bool built = false;
  Sequence<PropertyValue> properties;
  auto send = [&](const kbu::OUString& receiver, int16_t kind) {
    if (!built) {
      // The organizer as the receivers see it: with the owner's address.
      CxPropertyValueList values = PublicValues(rService, item, nullptr);
      CxResource owner;
      const unsigned short pos = FindName(values, kOwner);
      if (pos != CxNoPosition && ReadOwner(owner) &&
          values.GetObject(pos)->aValue.GetType() == &CxParticipant::StaticGetClass()) {
        CxAny& value = values.GetObject(pos)->aValue;
        static_cast<CxParticipant*>(value.Get())->aAddress = owner.aEMail;
      }
      properties = values.GetPropertyValues();
      built = true;
    }
    kbu::OUString url = receiver;
    rService.CutPortIfLocalCoreURL(url);
    write.aSends.push_back(Send{url, ContainerTypeOf(item), kind, item.aUid, properties});
  };
  // Leaves out the organizer's own calendar, which is where the item comes from, and participants
  // without a URL.
  auto receives = [&](const CxParticipant& p) {
    return p.bUpdateCalendar && !UrlOf(p).isEmpty() && !CxSameCalendarURL(rService, UrlOf(p), organizer);
  };

  if (newList)
    for (unsigned short i = newList->Count(); i-- > 0;)
      if (receives(*newList->GetObject(i))) send(UrlOf(*newList->GetObject(i)), ScheduleUpdateMode::REQUEST);
  if (oldList)
    for (unsigned short i = oldList->Count(); i-- > 0;) {
      const CxParticipant& old = *oldList->GetObject(i);
      if (!receives(old)) continue;
      const CxParticipant* now = nullptr;
      if (newList)
        for (unsigned short j = newList->Count(); j-- > 0 && !now;)
          if (CxSameCalendarURL(rService, UrlOf(*newList->GetObject(j)), UrlOf(old))) now = newList->GetObject(j);
      if (!now || !now->bUpdateCalendar) send(UrlOf(old), ScheduleUpdateMode::CANCEL);
    }
}

// Queues one REPLY to the organizer, holding the item with the written values laid over it and the
// answering participant alone.
void CxScheduleItemRestrictor::SendParticipantReply(const CxParticipant& entry, const CxScheduleItem& item,
                                                    const CxPropertyValueList& written) {
  WriteContext* write = tWrite && tWrite->pRestrictor == this ? tWrite : nullptr;
  if (!write) return;  // only writes bracketed by the rights layer send
  kbu::OUString organizer = item.GetOwnerUid();
  if (organizer.isEmpty()) return;
  rService.CutPortIfLocalCoreURL(organizer);

  CxPropertyValueList values = PublicValues(rService, item, &written);
  CxParticipantList only;
  if (CxParticipant* answer = only.Append(entry)) {
    // The address is replaced only if the owner can be read; otherwise the entry keeps its own.
    CxResource owner;
    if (ReadOwner(owner)) answer->aAddress = owner.aEMail;
  }
  // The full list is taken out first, so that the single answer is the one "Participants" value in
  // the reply.
  RemoveName(values, kParticipants);
  AppendValue(values, kParticipants, ItemHandles::Get().nParticipants, MakeParticipants(only));
  write->aSends.push_back(
      Send{organizer, ContainerTypeOf(item), ScheduleUpdateMode::REPLY, item.aUid, values.GetPropertyValues()});
}

// Replaces the host in each participant URL by its canonical name, in place, keeping port, user
// and path. URLs that do not parse, carry no port, have an unknown host or are canonical already
// stay as they are.
void CxScheduleItemRestrictor::TranslateParticipantCalendarURLs(CxParticipantList& participants) {
  for (unsigned short i = 0; i < participants.Count(); ++i) {
    CxParticipant& p = *participants.GetObject(i);
    kbu::OUString host, port, user, path, canonical;
    if (!CxCalendarURLs::Parse(UrlOf(p), host, port, user, path) || port.isEmpty()) continue;
    if (!rService.GetCanonicalHostName(host, canonical) || canonical == host) continue;
    p.aResourceUid.Set(CxCalendarURLs::Create(canonical, port, user, path));
  }
}

// Reduces a written list to what the participant at actingURL may change: its own nState and
// aNotes. On success `written` is the stored list with those two fields taken over, and the result
// points into it, so it is valid only until that list changes. Null comes back with `written`
// untouched if it has no entry for actingURL, and with `written` equal to `stored` if only the
// stored list lacks one.
CxParticipant* CxScheduleItemRestrictor::RemoveForbiddenParticipantWritePropertiesAndGetValid(
    const CxParticipantList& stored, CxParticipantList& written, const kbu::OUString& actingURL) {
  const CxParticipant* mine = nullptr;
  for (unsigned short i = written.Count(); i-- > 0 && !mine;)
    if (CxSameCalendarURL(rService, UrlOf(*written.GetObject(i)), actingURL)) mine = written.GetObject(i);
  if (!mine || actingURL.isEmpty()) return nullptr;
  // A copy, because `mine` points into the list that the next statement overwrites.
  const CxParticipant answer(*mine);
  written = stored;
  for (unsigned short i = written.Count(); i-- > 0;) {
    CxParticipant& p = *written.GetObject(i);
    if (!CxSameCalendarURL(rService, UrlOf(p), UrlOf(answer))) continue;
    p.nState = answer.nState;
    p.aNotes = answer.aNotes;
    return &p;
  }
  return nullptr;
}
