/*
 * Builds the world that the access chain tests run in: containers in a store file, a set of users,
 * two time zones, and test versions of the calendar URLs, the service, host lookup and the send
 * protocols. SetUpWorld has to run before chains are made or records stored, and TearDownWorld
 * undoes it. The chain makers stack filters and restrictors over a container, each layer pointing
 * at the one below. Updates sent through a registered provider reach a write container and end in
 * the process-wide SendLog, where tests pick them up as Sent entries.
 */
#include "chainfixture.h"

#include "access/adminrestrictors.h"
#include "access/itemfilters.h"
#include "access/itemprefilters.h"
#include "access/resourceprefilter.h"
#include "access/scheduleitemrestrictor.h"
#include "obx/object.h"
#include "obx/servicemanager.h"
#include "schedule/xscheduleprotocol.h"

namespace chaintest {

std::string Utf8(const OUString& s) { return s.toUtf8(); }

OUString TestURLs::CreateCalendarURL(const OUString& host, const OUString& port, const OUString& user,
                                     const OUString&) {
  std::string url = ".schedule://" + user.toUtf8() + "@" + host.toUtf8();
  if (!port.isEmpty()) url += ":" + port.toUtf8();
  return U((url + "/").c_str());
}

bool TestURLs::ParseCalendarURL(const OUString& url, OUString& host, OUString& port, OUString& user,
                                OUString& path) {
  const std::string text = url.toUtf8();
  const std::string prefix = ".schedule://";
  if (text.rfind(prefix, 0) != 0) return false;
  const std::string rest = text.substr(prefix.size());
  const size_t at = rest.find('@');
  // The search starts at the '@', so a slash inside the user part does not end the server part.
  const size_t slash = rest.find('/', at == std::string::npos ? 0 : at);
  if (at == std::string::npos || slash == std::string::npos) return false;
  const std::string server = rest.substr(at + 1, slash - at - 1);
  const size_t colon = server.find(':');
  user = U(rest.substr(0, at).c_str());
  host = U(server.substr(0, colon).c_str());
  port = colon == std::string::npos ? OUString() : U(server.substr(colon + 1).c_str());
  path = U(rest.substr(slash + 1).c_str());
  return true;
}

// Uses the host and port that FakeService::NamesThisServer accepts, so the service can resolve the
// URL to the resource with this login.
OUString LocalURL(const char* login) { return URL(login, kHost, kPort); }

OUString URL(const char* login, const char* host, const char* port) {
  return TestURLs().CreateCalendarURL(U(host), U(port), U(login), OUString());
}

// Converts the first value of that name and ignores later ones. Without a match the result is an
// empty CxAny, which callers must check for before they cast.
CxAny Sent::Value(const char* name, CxPropertyType* type) const {
  for (const PropertyValue& v : values)
    if (v.Name == U(name)) return type->ConvertFromObxAny(v.Value, CxPropertyType::ConversionSequence);
  return CxAny();
}

std::vector<CxParticipant> Sent::Participants() const {
  std::vector<CxParticipant> out;
  const CxAny list = Value("Participants", CxParticipant::StaticGetClass().GetListPropertyType());
  // Covers both a missing entry and one that did not convert to the list type; the cast below is
  // valid only for that type.
  if (list.GetType() != CxParticipant::StaticGetClass().GetListPropertyType()) return out;
  // A list value is a plain CxList of the element type.
  const CxList& participants = *static_cast<const CxList*>(list.GetValue());
  for (unsigned short i = 0; i < participants.Count(); ++i)
    out.push_back(*static_cast<const CxParticipant*>(participants.GetObject_void(i)));
  return out;
}

// The function-local static gives the write containers, the providers and the tests one common log
// for the whole process, so entries outlive a single test until Clear or Take.
SendLog& SendLog::Get() {
  static SendLog log;
  return log;
}

void SendLog::Clear() {
  std::lock_guard lock(aMutex);
  aSent.clear();
  aCreated.clear();
}

// Swaps the entries out under the lock, so a second call returns only what was recorded since the
// first. The list of created services is left alone.
std::vector<Sent> SendLog::Take() {
  std::lock_guard lock(aMutex);
  std::vector<Sent> sent;
  sent.swap(aSent);
  return sent;
}

void SendLog::Record(Sent sent) {
  std::lock_guard lock(aMutex);
  aSent.push_back(std::move(sent));
}

// Returns a copy, because a reference into the list would be used after the lock is released.
std::vector<std::string> SendLog::Created() const {
  std::lock_guard lock(aMutex);
  return aCreated;
}

void SendLog::NoteCreated(const std::string& service) {
  std::lock_guard lock(aMutex);
  aCreated.push_back(service);
}

namespace {

// The end point of a send. It keeps the scheme, receiver and type it was created with and puts
// them into each recorded entry, so a test can tell which protocol and address an update went to.
class WriteContainer final : public obx::OImplHelper<ObxObject, XScheduleWriteContainer> {
 public:
  WriteContainer(std::string scheme, std::string receiver, std::string type)
      : aScheme(std::move(scheme)), aReceiver(std::move(receiver)), aType(std::move(type)) {}
  void updateRecord(int16_t mode, const OUString& recordId, const Sequence<PropertyValue>& values) override {
    SendLog::Get().Record(Sent{aScheme, aReceiver, aType, mode, recordId.toUtf8(), values});
  }

 private:
  std::string aScheme, aReceiver, aType;
};

class Provider final : public obx::OImplHelper<ObxObject, XScheduleProtocolProvider> {
 public:
  explicit Provider(std::string scheme) : aScheme(std::move(scheme)) {}
  // Each call makes a new write container, with the requested URL as its receiver.
  XInterfaceRef getScheduleProtocol(const OUString& url, const OUString& containerType) override {
    return XInterfaceRef(static_cast<XScheduleWriteContainer*>(
        new WriteContainer(aScheme, url.toUtf8(), containerType.toUtf8())));
  }

 private:
  std::string aScheme;
};

// The factory takes a plain function that has no parameter for the scheme, so the scheme is a
// template argument and each one gets its own function.
template <const char* Scheme>
XInterfaceRef CreateProvider(const XMultiServiceFactoryRef&) {
  SendLog::Get().NoteCreated(Scheme);
  return XInterfaceRef(static_cast<XScheduleProtocolProvider*>(new Provider(Scheme)));
}

// These are named arrays because a string literal cannot be a template argument.
constexpr char kSchedule[] = "schedule";
constexpr char kMailto[] = "mailto";
constexpr char kHttp[] = "http";

}  // namespace

// The initializer of the static runs once per process, so SetUpWorld can call this for each test
// without registering the factories again.
void RegisterSendProtocols() {
  static const bool registered = [] {
    XMultiServiceFactoryRef manager = obx::getProcessServiceManager();
    XServiceFactoryRegistryRef registry(manager.get(), obx::kQuery);
    auto add = [&](const char* scheme, obx::ServiceCreateFunction create) {
      // The scheme is the last part of the service name, which is what ties a name to the provider
      // for that scheme.
      const OUString service = U((std::string("com.zor.brix.schedule.ScheduleSendProtocol.") + scheme).c_str());
      registry->registerFactory(
          service, obx::createOneInstanceFactory(manager, service + U(".Test"), create, Sequence<OUString>{service}));
    };
    add(kSchedule, &CreateProvider<kSchedule>);
    add(kMailto, &CreateProvider<kMailto>);
    add(kHttp, &CreateProvider<kHttp>);
    return true;
  }();
  (void)registered;
}

// The host may be the alias and is compared without regard to ASCII case, but the port must equal
// kPort exactly.
bool FakeService::NamesThisServer(const OUString& host, const OUString& port) const {
  return (host.equalsIgnoreCaseAscii(kHost) || host.equalsIgnoreCaseAscii("alias.example.org")) &&
         port == U(kPort);
}

// Takes the first resource whose login equals the user in the URL, case included. uid is written
// only when true is returned.
bool FakeService::CalendarURLToLocalOwnerUid(const OUString& url, OUString& uid) {
  OUString host, port, user, path;
  if (!CxCalendarURLs::Parse(url, host, port, user, path) || !NamesThisServer(host, port)) return false;
  CxObjectIterator it(rResources);
  while (it.HasMoreElements()) {
    const CxContainerObject* record = it.Next();
    // Removed records are passed over, so a login that was removed and added again resolves to the
    // live record.
    if (record->bRemoved || static_cast<const CxResource*>(record)->aLogin != user) continue;
    uid = record->aUid;
    return true;
  }
  return false;
}

// Changes only a URL that parses and names this server. The host is passed on as it was written,
// so an alias is not replaced by the main name.
void FakeService::CutPortIfLocalCoreURL(OUString& url) {
  OUString host, port, user, path;
  if (CxCalendarURLs::Parse(url, host, port, user, path) && NamesThisServer(host, port))
    url = CxCalendarURLs::Create(host, OUString(), user, path);
}

// Answers from the canonical map. An unknown host returns false and leaves `out` untouched,
// whereas CountingResolver::resolve succeeds for such a name.
bool FakeService::GetCanonicalHostName(const OUString& host, OUString& out) {
  auto it = canonical.find(host.toUtf8());
  if (it == canonical.end()) return false;
  out = U(it->second.c_str());
  return true;
}

// Only the host counts, and it is compared with case; user, port and path play no part. A URL that
// does not parse is not a reply sender.
bool PeerSender::IsReplySender(const OUString& participantUrl) {
  OUString host, port, user, path;
  return CxCalendarURLs::Parse(participantUrl, host, port, user, path) && host.toUtf8() == aHost;
}

// Counts each call, also for names without an entry, so a test can see whether a lookup was
// repeated. An unknown name succeeds and is its own canonical name.
bool CountingResolver::resolve(const std::string& name, pyx::OHostEntry& out) {
  ++nLookups;
  auto it = canonical.find(name);
  out.canonicalName = it == canonical.end() ? name : it->second;
  // The length is passed because the bytes contain zeros; as a plain C string the address would
  // end after its first byte.
  out.addresses = {std::string("\x7f\0\0\x01", 4)};
  return true;
}

bool CountingResolver::localHostname(std::string& out) {
  out = "test-host";
  return true;
}

void ChainWorld::SetUpWorld(HpfStoreFileRef file) {
  xFile = file;
  // The former URLs are kept for TearDownWorld to put back. A second set-up without a teardown in
  // between would save aURLs itself as the former ones.
  pPreviousURLs = CxSetCalendarURLs(&aURLs);
  RegisterSendProtocols();
  // The log is shared by the whole process, so entries of an earlier test have to go before this
  // one starts.
  SendLog::Get().Clear();
  HpfStoreDirectoryRef root = xFile->getRootDirectory();
  auto open = [&](const char* name, CxObjectClassBase& cls) {
    HpfStoreDirectoryRef dir;
    EXPECT_EQ(root->createDirectory(dir, OUString(), U(name), hpf::kModeReadWrite), ktlb::kOk);
    return std::make_unique<CxObjectContainer>(U(name), dir, cls);
  };
  pResources = open("Resources", CxResource::StaticGetClass());
  pTimeZones = open("TimeZones", CxTimeZone::StaticGetClass());
  // Events and tasks belong to the user "owner", the uid that the chain makers give to their
  // filters and restrictors.
  pEvents = open("ownerEvents", CxEvent::StaticGetClass());
  pTasks = open("ownerTasks", CxTask::StaticGetClass());
  pService = std::make_unique<FakeService>(*pResources, *pTimeZones);

  CxPropertyValueList utc;
  utc.AddValue(U("Uid"), cxtest::US("UTC"));
  pTimeZones->TranslatePropertyValues(utc);
  pUTC = static_cast<CxTimeZone*>(pTimeZones->CreateRecord(utc));
  // UTC was stored without any TimeZoneInfos; Plus2 gets a single period with an offset of 7200
  // seconds, which is two hours.
  CxPropertyList<CxTimeZoneInfo> periods;
  CxTimeZoneInfo* period = periods.Append();
  period->aStartDate = DateTime(Date(19000101), Time(0));
  period->aOffset = CxDuration(7200);
  CxPropertyValueList plus2;
  plus2.AddValue(U("Uid"), cxtest::US("Plus2"));
  plus2.AddValue(U("TimeZoneInfos"), CxAny(&periods, CxTimeZoneInfo::StaticGetClass().GetListPropertyType()));
  pTimeZones->TranslatePropertyValues(plus2);
  pPlus2 = static_cast<CxTimeZone*>(pTimeZones->CreateRecord(plus2));

  AddUser("owner", {{"Name", cxtest::US("Olga Owner")}, {"EMail", cxtest::US("olga@example.org")}});
  AddUser("designate");
  AddUser("viewer");
  AddUser("admin", {{"IsAdministrator", cxtest::Bool(1)}});
  AddUser("super", {{"IsSuperAdministrator", cxtest::Bool(1)}});
  AddUser("stranger");
  AddUser("participant");
  // Set in a second step, after "designate" has been added, so the list names a user that exists.
  CxPropertyList<OUString> designates;
  designates.Append(U("designate"));
  SetUser("owner", {{"Designates", CxAny(&designates, UString_GetPropertyType()->GetListPropertyType())}});
}

// Takes things down against the order of their use: the service was built over the resources and
// time zones and goes before them, and the file goes after the containers. Chains hold plain
// pointers to the containers and the service, so a test must drop its chains before this call.
void ChainWorld::TearDownWorld() {
  pTasks.reset();
  pEvents.reset();
  pService.reset();
  pTimeZones.reset();
  pResources.reset();
  xFile = HpfStoreFileRef();
  CxSetCalendarURLs(pPreviousURLs);
}

CxContainerObject* ChainWorld::AddUser(const char* uid, std::initializer_list<std::pair<const char*, CxAny>> values) {
  CxPropertyValueList list;
  // Uid and Login come first in the list and so win over entries of the same name in `values`.
  list.AddValue(U("Uid"), cxtest::US(uid));
  list.AddValue(U("Login"), cxtest::US(uid));
  // Entries apply last first, so the earlier given values win.
  for (const auto& [name, value] : values) list.AddValue(U(name), value);
  // Added last and so applied first, as a default. For "admin" the list holds 1 and then 0; the 0
  // is applied, then the 1 replaces it.
  list.AddValue(U("IsAdministrator"), cxtest::Bool(0));
  pResources->TranslatePropertyValues(list);
  CxContainerObject* record = pResources->CreateRecord(list);
  EXPECT_NE(record, nullptr);
  return record;
}

void ChainWorld::SetUser(const char* uid, std::initializer_list<std::pair<const char*, CxAny>> values) {
  CxPropertyValueList list;
  for (const auto& [name, value] : values) list.AddValue(U(name), value);
  pResources->TranslatePropertyValues(list);
  CxContainerObject* record = pResources->GetObject(U(uid));
  // A failed ASSERT leaves only this function, not the test, so the caller goes on without the
  // update.
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(pResources->UpdateProperties(U(uid), record, list, 1), ktlb::kOk);
}

// The list is built anew with one entry instead of being read and extended, so rights granted
// earlier to another user are not carried over.
void ChainWorld::Grant(const char* uid, unsigned short viewPublic, unsigned short viewConfidential,
                      unsigned short viewPrivate) {
  CxPropertyList<CxAccessRights> rights;
  CxAccessRights* r = rights.Append();
  r->aResourceUid = U(uid);
  r->nViewPublic = viewPublic;
  r->nViewConfidential = viewConfidential;
  r->nViewPrivate = viewPrivate;
  SetUser("owner", {{"UserRights", CxAny(&rights, CxAccessRights::StaticGetClass().GetListPropertyType())}});
}

// Stacks a prefilter, a restrictor and an outer filter over the container, for events or for
// tasks; the owner is fixed and `user` is the one who asks. The layers are linked by plain
// pointers, so the Chain must stay alive as a whole while layer3 is in use.
std::unique_ptr<Chain> ChainWorld::MakeChain(CxObjectContainer& container, bool events, const char* user,
                                            std::shared_ptr<ICxReplySender> sender) {
  auto chain = std::make_unique<Chain>();
  const OUString owner = U("owner");
  std::unique_ptr<CxPropertyFilter> pre;
  std::unique_ptr<CxPropertyFilter> outer;
  if (events) {
    pre = std::make_unique<CxScheduleItemPreFilter>(*pService, owner);
    outer = std::make_unique<CxEventFilter>(*pService, *pTimeZones, owner);
  } else {
    pre = std::make_unique<CxTaskPreFilter>(*pService, owner);
    outer = std::make_unique<CxTaskFilter>(*pService, *pTimeZones, owner);
  }
  chain->layer1 = std::make_unique<CxPropertyFilterAccess>(&container, std::move(pre));
  // Besides layer1 the restrictor gets the container itself, which gives it a way to the records
  // that does not pass through the prefilter.
  chain->layer2 = std::make_unique<CxRestrictedAccess>(
      chain->layer1.get(), std::make_unique<CxScheduleItemRestrictor>(*pService, U(events ? "Events" : "Tasks"),
                                                                      owner, U(user), std::move(sender),
                                                                      &container));
  chain->layer3 = std::make_unique<CxPropertyFilterAccess>(chain->layer2.get(), std::move(outer));
  chain->layer3->GetFilter().SetTimeZone(pUTC);
  return chain;
}

std::unique_ptr<Chain> ChainWorld::EventsChain(const char* user, std::shared_ptr<ICxReplySender> sender) {
  return MakeChain(*pEvents, true, user, std::move(sender));
}

std::unique_ptr<Chain> ChainWorld::TasksChain(const char* user, std::shared_ptr<ICxReplySender> sender) {
  return MakeChain(*pTasks, false, user, std::move(sender));
}

// Has no outer filter: layer2 is the top, and the restrictor judges the user by the unfiltered
// resources.
std::unique_ptr<SharedChain> ChainWorld::ResourcesChain(const char* user) {
  auto chain = std::make_unique<SharedChain>();
  chain->layer1 = std::make_unique<CxPropertyFilterAccess>(pResources.get(), std::make_unique<CxResourcePreFilter>(*pService));
  chain->layer2 = std::make_unique<CxRestrictedAccess>(
      chain->layer1.get(), std::make_unique<CxResourceRestrictor>(*pResources, U(user)));
  return chain;
}

// layer1 stays empty and the restrictor sits directly on the container. It is given the resources,
// not the time zones, because the user is stored there.
std::unique_ptr<SharedChain> ChainWorld::TimeZonesChain(const char* user) {
  auto chain = std::make_unique<SharedChain>();
  chain->layer2 =
      std::make_unique<CxRestrictedAccess>(pTimeZones.get(), std::make_unique<CxTZRestrictor>(*pResources, U(user)));
  return chain;
}

// Has the same layers as an events chain, but its restrictor is given neither a user nor an owner.
std::unique_ptr<Chain> ChainWorld::BusyRangesChain() {
  auto chain = std::make_unique<Chain>();
  const OUString owner = U("owner");
  chain->layer1 =
      std::make_unique<CxPropertyFilterAccess>(pEvents.get(), std::make_unique<CxScheduleItemPreFilter>(*pService, owner));
  chain->layer2 = std::make_unique<CxRestrictedAccess>(chain->layer1.get(), std::make_unique<CxBusyRangeRestrictor>());
  chain->layer3 = std::make_unique<CxPropertyFilterAccess>(
      chain->layer2.get(), std::make_unique<CxEventFilter>(*pService, *pTimeZones, owner));
  chain->layer3->GetFilter().SetTimeZone(pUTC);
  return chain;
}

namespace {
// If a name occurs twice the later value stays in the map, the reverse of storing a list, where
// the earlier one wins.
std::map<std::string, CxAny> ByName(const CxPropertyValueList& values) {
  std::map<std::string, CxAny> out;
  for (unsigned short i = 0; i < values.Count(); ++i)
    out[Utf8(values.GetObject(i)->aPropertyName)] = values.GetObject(i)->aValue;
  return out;
}
}  // namespace

// Copies the values into maps, so a test can look at the change after the lists passed to this
// call are gone.
void Heard::ObjectModified(CxContainerObject*, CxContainerObject* record, const CxPropertyValueList& oldValues,
                           const CxPropertyValueList& newValues) {
  changes.push_back({"modified", Utf8(record->aUid), ByName(oldValues), ByName(newValues)});
}

void Heard::ObjectCreated(CxContainerObject* record) { changes.push_back({"created", Utf8(record->aUid), {}, {}}); }

void Heard::ObjectRemoved(CxContainerObject* record) { changes.push_back({"removed", Utf8(record->aUid), {}, {}}); }

// Translates through the access it is given, so the list suits that layer; use the same access for
// the call that takes the list.
CxPropertyValueList ChainWorld::Values(const ICxObjectAccess& access,
                                      std::initializer_list<std::pair<const char*, CxAny>> entries) {
  CxPropertyValueList list;
  for (const auto& [name, value] : entries) list.AddValue(U(name), value);
  access.TranslatePropertyValues(list);
  return list;
}

CxPropertyNameList ChainWorld::Names(const ICxObjectAccess& access, std::initializer_list<const char*> names) {
  CxPropertyNameList list;
  for (const char* name : names) list.Append()->aPropertyName = U(name);
  access.TranslatePropertyNames(list);
  return list;
}

// Keys the map by the names that come back. A property the access does not return has no entry,
// which a test can tell from one returned with an empty value.
std::map<std::string, CxAny> ChainWorld::Read(const ICxObjectAccess& access, const CxContainerObject* record,
                                             std::initializer_list<const char*> names) {
  CxPropertyNameList list = Names(access, names);
  CxPropertyValueList values;
  access.GetProperties(record, list, values);
  std::map<std::string, CxAny> out;
  for (unsigned short i = 0; i < values.Count(); ++i)
    out[Utf8(values.GetObject(i)->aPropertyName)] = values.GetObject(i)->aValue;
  return out;
}

unsigned short ChainWorld::AccessModeOf(const ICxObjectAccess& access, const CxContainerObject* record) {
  auto values = Read(access, record, {"AccessMode"});
  auto it = values.find("AccessMode");
  // 0xFFFF reports that the mode was missing or had another type; the check also has to come
  // before As, which reads the value as an unsigned short.
  if (it == values.end() || it->second.GetType() != UINT16_GetPropertyType()) return 0xFFFF;
  return cxtest::As<unsigned short>(it->second);
}

namespace {
// Writes to the container directly, so no filter or restrictor of a chain has a say in what is
// stored.
CxContainerObject* Store(CxObjectContainer& container, std::initializer_list<std::pair<const char*, CxAny>> values) {
  CxPropertyValueList list;
  for (const auto& [name, value] : values) list.AddValue(U(name), value);
  container.TranslatePropertyValues(list);
  CxContainerObject* record = container.CreateRecord(list);
  EXPECT_NE(record, nullptr);
  return record;
}
}  // namespace

CxContainerObject* ChainWorld::StoreEvent(std::initializer_list<std::pair<const char*, CxAny>> values) {
  return Store(*pEvents, values);
}

CxContainerObject* ChainWorld::StoreTask(std::initializer_list<std::pair<const char*, CxAny>> values) {
  return Store(*pTasks, values);
}

CxAny ChainWorld::Participant(const OUString& url, unsigned short role, bool updateCalendar, unsigned short state,
                             const char* name) {
  CxParticipant p;
  p.aResourceUid.Set(url);
  p.nRole = role;
  p.bUpdateCalendar = updateCalendar;
  p.nState = state;
  p.aName = U(name);
  return CxAny(&p, &CxParticipant::StaticGetClass());
}

CxAny ChainWorld::Participants(std::initializer_list<CxAny> participants) {
  CxParticipantList list;
  // The cast is unchecked, so each entry must hold a CxParticipant, as the result of Participant
  // does.
  for (const CxAny& p : participants) list.Append(*static_cast<const CxParticipant*>(p.GetValue()));
  return CxAny(&list, CxParticipant::StaticGetClass().GetListPropertyType());
}

// Built with Participant, so the result can be passed to Participants next to the others.
CxAny ChainWorld::Organizer(const OUString& url) { return Participant(url, 3, false, 1); }

}  // namespace chaintest
