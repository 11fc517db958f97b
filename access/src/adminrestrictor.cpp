/*
 * Decides what a session may read and write in the "Resources" and time-zone containers, and what
 * remains visible of busy ranges. The administrator flags are cached from the user's own record
 * and kept current by listening to "Resources", so a change of rights takes effect in open chains.
 * Resource writes run between BeginWrite and EndWrite on one thread; a check that must still hold
 * when the value is stored takes a process-wide mutex in between, which EndWrite releases. The
 * read-only and busy-range restrictors work without any state.
 */
#include "access/adminrestrictors.h"

#include <initializer_list>
#include <mutex>
#include <vector>

#include "access/accessmode.h"
#include "chainvalues.h"
#include "datamodel/resource.h"

using namespace cxchain;

namespace {

// Held from a resource write's login or uid check to the end of that write.
std::recursive_mutex& CheckedWriteMutex() {
  // One mutex for all restrictors: otherwise two sessions could both find a login free and then
  // both store it. It is recursive because a write nested in another on the same thread may lock
  // it again.
  static std::recursive_mutex mutex;
  return mutex;
}
// Per bracketed resource write of this thread, innermost last: whether it
// holds CheckedWriteMutex.
thread_local std::vector<bool> tCheckedWrites;

bool IsOneOf(const kbu::OUString& name, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names)
    if (name == kbu::OUString(n)) return true;
  return false;
}

}  // namespace

CxAdminRestrictor::CxAdminRestrictor(CxObjectContainer& resources, const kbu::OUString& userUid)
    : rResources(resources), aUserUid(userUid) {
  // Registered first, so that no change after the read below is missed.
  rResources.AddModifiedListener(this);
  WithRecord(rResources, aUserUid, [this](const CxContainerObject* record) { SetFlags(record); });
}

CxAdminRestrictor::~CxAdminRestrictor() { rResources.RemoveModifiedListener(this); }

// False for null, so a creation never counts as a change of the user's own record.
bool CxAdminRestrictor::IsOwnRecord(const CxContainerObject* record) const {
  return record && record->aUid == aUserUid;
}

// Null, a record that is no resource and a removed account all clear both flags. A
// super-administrator counts as administrator as well: with only bIsSuperAdministrator set, both
// flags become true.
void CxAdminRestrictor::SetFlags(const CxContainerObject* userRecord) {
  const CxResource* user = AsResource(userRecord);
  if (!user || user->bRemoved) {
    bAdministrator.store(false);
    bSuperAdministrator.store(false);
    return;
  }
  bSuperAdministrator.store(user->bIsSuperAdministrator != 0);
  bAdministrator.store(user->bIsAdministrator || user->bIsSuperAdministrator);
}

// Reads the flags from the record as it now stands, so it need not look at which properties
// changed.
void CxAdminRestrictor::ObjectModified(CxContainerObject*, CxContainerObject* record, const CxPropertyValueList&,
                                       const CxPropertyValueList&) {
  if (AsResource(record) && IsOwnRecord(record)) SetFlags(record);
}

// An account created again while its chain is open gets its flags back here.
void CxAdminRestrictor::ObjectCreated(CxContainerObject* record) {
  if (AsResource(record) && IsOwnRecord(record)) SetFlags(record);
}

void CxAdminRestrictor::ObjectRemoved(CxContainerObject* record) {
  // A removed account keeps no rights in the chains still open for it.
  if (AsResource(record) && IsOwnRecord(record)) SetFlags(nullptr);
}

// Users have full mode on their own record, yet RemoveForbiddenWriteProperties still strips the
// rights flags from what they write to it.
unsigned short CxResourceRestrictor::GetAccessMode(const CxContainerObject* record) {
  return IsAdministrator() || IsOwnRecord(record) ? CxAccessModeFull : CxAccessModeReadOnly;
}

// Scans all records for an exact match. Removed records do not block a login, and `except` keeps a
// record from colliding with itself when its own login is written again. The answer lasts only
// while the caller holds the checked-write mutex.
bool CxResourceRestrictor::LoginTaken(const kbu::OUString& login, const CxContainerObject* except) const {
  CxObjectIterator it(rResources);
  while (it.HasMoreElements()) {
    const CxContainerObject* record = it.Next();
    const CxResource* resource = AsResource(record);
    if (resource && record != except && !record->bRemoved && resource->aLogin == login) return true;
  }
  return false;
}

// Forbidden values are taken out of the list and the rest is still written. A plain user changing
// a foreign record, or creating one, loses everything; on their own record they lose only the
// three rights properties. An administrator who is not a super-administrator cannot grant that
// rank.
void CxResourceRestrictor::RemoveForbiddenWriteProperties(const CxContainerObject* record,
                                                          CxPropertyValueList& values, short) {
  static const kbu::OUString kIsAdministrator(u"IsAdministrator");
  static const kbu::OUString kIsSuperAdministrator(u"IsSuperAdministrator");
  static const kbu::OUString kMayRemoveForeignItems(u"MayRemoveForeignItems");
  static const kbu::OUString kLogin(u"Login");
  if (!IsAdministrator()) {
    if (!IsOwnRecord(record)) values.Clear();
    RemoveName(values, kIsAdministrator);
    RemoveName(values, kIsSuperAdministrator);
    RemoveName(values, kMayRemoveForeignItems);
  } else if (!IsSuperAdministrator()) {
    // Taking over a super-administrator's account (its password, its login)
    // would raise the administrator's own rights.
    const CxResource* resource = AsResource(record);
    if (resource && resource->bIsSuperAdministrator) values.Clear();
    RemoveName(values, kIsSuperAdministrator);
  }
  if (!record) return;  // creations: MayCreateRecordWith
  const unsigned short pos = FindName(values, kLogin);
  kbu::OUString login;
  // Only a non-empty text login has to be unique; anything else passes without the scan and
  // without the mutex.
  if (pos == CxNoPosition || !ToUString(values.GetObject(pos)->aValue, login) || login.isEmpty()) return;
  // Locked before the scan and kept until EndWrite, so no other checked write can store the same
  // login in between.
  HoldChecks();
  if (LoginTaken(login, record)) RemoveName(values, kLogin);
}

// Starts each write without the mutex, so writes that touch no login do not wait for each other.
void CxResourceRestrictor::BeginWrite(const CxContainerObject*, short) { tCheckedWrites.push_back(false); }

// Must run on the thread that called BeginWrite: the stack is per thread, and a mutex may be
// unlocked only by the thread that locked it.
void CxResourceRestrictor::EndWrite(bool) {
  if (tCheckedWrites.empty()) return;
  const bool held = tCheckedWrites.back();
  tCheckedWrites.pop_back();
  if (held) CheckedWriteMutex().unlock();
}

void CxResourceRestrictor::HoldChecks() {
  // Outside a bracket nobody would unlock, so nothing is locked. A second check in the same write
  // finds the mutex held and leaves it, which keeps one lock to one unlock.
  if (tCheckedWrites.empty() || tCheckedWrites.back()) return;
  CheckedWriteMutex().lock();
  tCheckedWrites.back() = true;
}

// The mutex covers the uid check as well as the login. Example: a removed record has login "k1"
// and the creation gives its uid but no login; "k1" is checked, and if a live record has taken it
// since, the creation is refused.
bool CxResourceRestrictor::MayCreateRecordWith(const CxPropertyValueList& values) {
  HoldChecks();
  kbu::OUString text;
  // The login the record will have: a revived record keeps its old one
  // unless the creation writes another.
  kbu::OUString login;
  const unsigned short uidPos = FindName(values, kbu::OUString(u"Uid"));
  if (uidPos != CxNoPosition && ToUString(values.GetObject(uidPos)->aValue, text)) {
    // The container would update a live record of that uid in place, past
    // the checks of an update, or revive a removed one with its flags.
    bool refused = false;
    WithRecord(rResources, text, [&](const CxContainerObject* record) {
      const CxResource* resource = AsResource(record);
      refused = record &&
                (!record->bRemoved || (resource && resource->bIsSuperAdministrator && !IsSuperAdministrator()));
      if (resource) login = resource->aLogin;
    });
    if (refused) return false;
  }
  const unsigned short loginPos = FindName(values, kbu::OUString(u"Login"));
  if (loginPos != CxNoPosition && ToUString(values.GetObject(loginPos)->aValue, text)) login = text;
  // No record needs excepting: the one being revived is still marked as removed, and the scan
  // skips those.
  return login.isEmpty() || !LoginTaken(login, nullptr);
}

bool CxResourceRestrictor::IsPublicProperty(const kbu::OUString& name) {
  return IsOneOf(name, {u"Login", u"IsScheduleableResource", u"Name", u"Uid", u"ReadAccess", u"AccessMode",
                        u"CalendarURL", u"EMail"});
}

// Forbidden entries are blanked, not deleted. "TimeModifiers" is also shown to the resource's
// designates, and to everyone when the resource has bReadAccess set.
void CxResourceRestrictor::RemoveForbiddenReadProperties(const CxContainerObject* record,
                                                         CxPropertyValueList& values) {
  if (!IsAdministrator() && !IsOwnRecord(record)) {
    const CxResource* resource = AsResource(record);
    bool designate = false;
    if (resource)
      for (unsigned short i = resource->aDesignates.Count(); i-- > 0 && !designate;)
        designate = *resource->aDesignates.GetObject(i) == aUserUid;
    const bool timeModifiers = designate || (resource && resource->bReadAccess);
    for (unsigned short i = values.Count(); i-- > 0;) {
      CxPropertyValue& entry = *values.GetObject(i);
      if (IsPublicProperty(entry.aPropertyName)) continue;
      if (timeModifiers && entry.aPropertyName == kbu::OUString(u"TimeModifiers")) continue;
      Blank(entry);
    }
  }
  // Outside the branch on purpose: passwords are masked for administrators and for the owner too.
  CxResource::MaskPasswordValues(values);
}

unsigned short CxTZRestrictor::GetAccessMode(const CxContainerObject*) {
  return IsAdministrator() ? CxAccessModeFull : CxAccessModeReadOnly;
}

void CxTZRestrictor::RemoveForbiddenWriteProperties(const CxContainerObject*, CxPropertyValueList& values, short) {
  if (!IsAdministrator()) values.Clear();
}

unsigned short CxReadOnlyRestrictor::GetAccessMode(const CxContainerObject*) { return CxAccessModeReadOnly; }

void CxReadOnlyRestrictor::RemoveForbiddenWriteProperties(const CxContainerObject*, CxPropertyValueList& values,
                                                          short) {
  values.Clear();
}

// Keeps what is needed to compute busy times and blanks the rest, such as a title.
void CxBusyRangeRestrictor::RemoveForbiddenReadProperties(const CxContainerObject*, CxPropertyValueList& values) {
  for (unsigned short i = values.Count(); i-- > 0;) {
    CxPropertyValue& entry = *values.GetObject(i);
    if (!IsOneOf(entry.aPropertyName, {u"Uid", u"BusyType", u"Recurrences", u"StartDate", u"EndDate", u"DayEvent"}))
      Blank(entry);
  }
}
