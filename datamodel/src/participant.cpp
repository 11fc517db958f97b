/*
 * Registers the participant's properties, converts the resource uid of older records through the
 * calendar service link, and merges replies into a participant list. ResourceUid may be void; both
 * the conversion and the merge pass over participants without one.
 */
#include "datamodel/participant.h"

#include <optional>

#include "datamodel/calendarservicelink.h"
#include "objectmodel/basictypes.h"

void CxParticipant::InitClass(CxObjectClassBase* c) {
  CxPropertyType* text = UString_GetPropertyType();
  CX_ADD_PROPERTY(c, CxParticipant, u"UpdateCalendar", bUpdateCalendar, BOOL_GetPropertyType());
  CX_ADD_PROPERTY(c, CxParticipant, u"Type", aType, text);
  CX_ADD_PROPERTY(c, CxParticipant, u"Address", aAddress, text);
  CX_ADD_PROPERTY(c, CxParticipant, u"Notes", aNotes, text);
  CX_ADD_PROPERTY(c, CxParticipant, u"Name", aName, text);
  CX_ADD_PROPERTY(c, CxParticipant, u"Role", nRole, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxParticipant, u"State", nState, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxParticipant, u"ResourceUid", aResourceUid, text->GetMaybeVoidPropertyType());
  // The argument is a position, so it depends on the order of the registrations above: counted
  // from 0 among them, 4 is Name.
  c->SetSortAccessor(4);
}

void CxParticipant::ConvertFromOlderVersion(const CxObject& older) {
  CxObject::ConvertFromOlderVersion(older);
  if (older.GetClass().GetVersion() >= 3 || !aResourceUid.HasValue()) return;
  ICxCalendarServiceLink* link = CxGetCalendarServiceLink();
  // Without a link the old uid stays as it is. With one it is replaced by the calendar URL, or
  // made void when the link knows none.
  if (!link) return;
  if (std::optional<kbu::OUString> url = link->LocalOwnerUidToCalendarURL(*aResourceUid.Get()))
    aResourceUid.Set(*url);
  else
    aResourceUid.Reset();
}

void CxParticipant::UpdateParticipantStatus(CxParticipantList& participants, const CxParticipantList& updates) {
  // Counting down as "u-- > 0" also handles empty lists with an unsigned index. When two updates
  // carry the same uid, the one nearer the front is applied last and wins.
  for (unsigned short u = updates.Count(); u-- > 0;) {
    const CxParticipant& update = *updates.GetObject(u);
    if (!update.aResourceUid.HasValue()) continue;
    for (unsigned short p = participants.Count(); p-- > 0;) {
      CxParticipant& target = *participants.GetObject(p);
      if (target.aResourceUid.HasValue() && target.aResourceUid.Get()->equals(*update.aResourceUid.Get())) {
        target.nState = update.nState;
        target.aNotes = update.aNotes;
      }
    }
  }
}
