// The access provider: which layer each access path gives and which query it
// builds, per container type and kind of session; the trusted query; the
// "BusyRanges" owner; the session zone; chains that outlive the view's
// reference; the server-to-server account's confinement; the "Interop"
// option; the lookup of resources by login.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "access/accesslayers.h"
#include "access/accessmode.h"
#include "access/busydaysquery.h"
#include "access/busyrangequery.h"
#include "access/itemfilters.h"
#include "access/recurrenteventsquery.h"
#include "access/reminderquery.h"
#include "access/resources.h"
#include "access/simplequery.h"
#include "access/smartrecurrenceupdateaccess.h"
#include "client_api/exceptions.h"
#include "objectmodel/conditions.h"
#include "providerworld.h"
#include "pyx/exception.h"

namespace providertest {
namespace {

using namespace cxtest;
using chaintest::LocalURL;
using chaintest::URL;

bool IsVoid(const CxAny& v) { return v.GetType() == CxVoidPropertyType::GetPropertyType(); }

// The paths in the order of the table columns.
const char* const kPaths[] = {"Rights",
                              "Client.Rights",
                              "Recurring.Client.Rights",
                              "BusyDays.Client.Rights",
                              "Reminders.Client.Rights",
                              "BusyRanges.Client.Rights",
                              "Interop",
                              "",
                              "Other"};

// One letter per layer: 2 rights, 3 client, O occurrences, - none.
char LayerCode(CxAccessProvider& provider, ICxObjectAccess* access) {
  if (!access) return '-';
  if (access == provider.GetRestrictedAccess()) return '2';
  if (dynamic_cast<CxSmartRecurrenceUpdateAccess*>(access)) return 'O';
  auto* filter = dynamic_cast<CxPropertyFilterAccess*>(access);
  if (filter && filter->GetInner() == provider.GetRestrictedAccess()) return '3';
  return '?';
}

// One letter per query kind: S simple, T time-converter, R recurring events,
// D busy days, M reminders, B busy ranges, - none.
char QueryCode(const CxQuery* query) {
  if (!query) return '-';
  if (dynamic_cast<const CxTimeConverterQuery*>(query)) return 'T';
  if (dynamic_cast<const CxSimpleQuery*>(query)) return 'S';
  if (dynamic_cast<const CxRecurrentEventsQuery*>(query)) return 'R';
  if (dynamic_cast<const CxBusyDaysQuery*>(query)) return 'D';
  if (dynamic_cast<const CxReminderQuery*>(query)) return 'M';
  if (dynamic_cast<const CxBusyRangeQuery*>(query)) return 'B';
  return '?';
}

// The rows of a one-shot query: uid -> values by name.
std::map<std::string, std::map<std::string, CxAny>> RunQuery(CxAccessProvider& provider, const char* path,
                                                        const CxPropertySetQuery& query,
                                                        std::initializer_list<const char*> names,
                                                        unsigned char trusted = 0) {
  std::unique_ptr<CxQuery> q(provider.CreateQuery(U(path), query, NameList(names), trusted));
  std::map<std::string, std::map<std::string, CxAny>> rows;
  if (!q) return rows;
  CxMappedPropertyList<CxPropertySetUpdate> list;
  q->StartQuery(list);
  for (unsigned short i = 0; i < list.Count(); ++i) {
    const CxPropertySetUpdate& row = *list.GetObject(i);
    auto& values = rows[row.aUid.toUtf8()];
    for (unsigned short k = 0; k < row.aValues.Count(); ++k)
      values[row.aValues.GetObject(k)->aPropertyName.toUtf8()] = row.aValues.GetObject(k)->aValue;
  }
  return rows;
}

// Kinds of session of the table.
enum Session { kOwner, kViewer, kInteropInProcess, kInteropEnabled, kInteropDisabled };

struct PathCase {
  Session session;
  const char* type;
  const char* access;   // LayerCode per path of kPaths
  const char* queries;  // QueryCode per path of kPaths, the empty one untrusted
  char trusted;         // QueryCode of the empty path with the trusted flag
};

const PathCase kPathCases[] = {
    // Ordinary sessions. "Client.Rights" falls back to the rights layer for
    // reads, never for queries; the empty path needs full rights on items.
    {kOwner, "Resources", "22-------", "S--------", 'S'},
    {kOwner, "TimeZones", "22-------", "S--------", 'S'},
    {kOwner, "Events", "23O--3-3-", "STRDMB---", 'S'},
    {kOwner, "Tasks", "23---3-3-", "STRDMB---", 'S'},
    {kOwner, "BusyRanges", "23---3---", "STRDMB---", 'S'},
    {kOwner, "Groups", "---------", "---------", '-'},
    {kOwner, "events", "---------", "---------", '-'},
    {kViewer, "Resources", "22-------", "S--------", 'S'},
    {kViewer, "Events", "23O--3---", "STRDMB---", 'S'},
    {kViewer, "Tasks", "23---3---", "STRDMB---", 'S'},
    {kViewer, "BusyRanges", "23---3---", "STRDMB---", 'S'},
    // The server-to-server account: only "Interop", and only while delivery
    // is on; on "Resources" it is no interoperability session; its queries
    // are only the busy ranges and time zones other servers ask for.
    {kInteropInProcess, "Events", "------3--", "---------", '-'},
    {kInteropInProcess, "Tasks", "------3--", "---------", '-'},
    {kInteropInProcess, "TimeZones", "---------", "S--------", '-'},
    {kInteropInProcess, "BusyRanges", "------3--", "-----B---", '-'},
    {kInteropInProcess, "Resources", "22-------", "S--------", 'S'},
    {kInteropInProcess, "Groups", "---------", "---------", '-'},
    {kInteropEnabled, "Events", "------3--", "---------", '-'},
    {kInteropEnabled, "Tasks", "------3--", "---------", '-'},
    {kInteropDisabled, "Events", "---------", "---------", '-'},
    {kInteropDisabled, "Tasks", "---------", "---------", '-'},
    {kInteropDisabled, "Resources", "22-------", "S--------", 'S'},
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << "session " << c.session << " type " << c.type; }

class PathTest : public ProviderTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathTest, LayersAndQueriesPerPath) {
  const PathCase& c = GetParam();
  const bool interop = c.session >= kInteropInProcess;
  pProviderService->SetReceive(c.session != kInteropDisabled);
  const char* user = interop ? "interoperability" : c.session == kOwner ? "owner" : "viewer";
  const std::string type = c.type;
  // Unknown types are given the events container: still nothing is served.
  CxObjectContainer* container = type == "events" ? pEvents.get() : ContainerOf(type);
  const OUString owner = type == "BusyRanges" ? LocalURL("owner") : U("owner");
  pyx::ORef<CxAccessProvider> provider(new CxAccessProvider(c.session == kInteropInProcess, *pProviderService, pUTC,
                                                            pTimeZones.get(), U(user), owner, container, U(c.type)));
  EXPECT_EQ(provider->IsInteropSession(), interop && type != "Resources");

  std::string access, queries;
  for (const char* path : kPaths) {
    access += LayerCode(*provider, provider->GetAccess(U(path)));
    std::unique_ptr<CxQuery> query(provider->CreateQuery(U(path), Window(), NameList({"Uid"}), 0));
    queries += QueryCode(query.get());
  }
  EXPECT_EQ(access, c.access);
  EXPECT_EQ(queries, c.queries);
  std::unique_ptr<CxQuery> trusted(provider->CreateQuery(OUString(), Window(), NameList({"Uid"}), 1));
  EXPECT_EQ(QueryCode(trusted.get()), c.trusted);
}

INSTANTIATE_TEST_SUITE_P(Provider, PathTest, ::testing::ValuesIn(kPathCases));

TEST_F(ProviderTest, TheTrustedQueryReadsTheBareContainer) {
  StoreEvent({{"Uid", US("private")},
              {"Title", US("Secret")},
              {"AccessLevel", U16(CxLevelPrivate)},
              {"Owner", Organizer(LocalURL("owner"))},
              {"TimeZoneUid", US("UTC")},
              {"StartDate", DtTm(20260301, 9000000)},
              {"EndDate", DtTm(20260301, 10000000)}});
  pyx::ORef<CxAccessProvider> provider = Make("stranger", "Events");
  // Through the rights layer its dates are hidden, so it fits no window.
  EXPECT_EQ(RunQuery(*provider, "Rights", Window(), {"Title"}).count("private"), 0u);
  auto bare = RunQuery(*provider, "", Window(), {"Title"}, 1);
  ASSERT_EQ(bare.count("private"), 1u);
  EXPECT_EQ(As<OUString>(bare["private"]["Title"]), U("Secret"));
  // Without the flag the empty path has no query, and a session without
  // full rights no layer either.
  EXPECT_EQ(provider->CreateQuery(OUString(), Window(), NameList({"Title"}), 0), nullptr);
  EXPECT_EQ(provider->GetAccess(OUString()), nullptr);
}

TEST_F(ProviderTest, BusyRangesNeedTheCalendarURLOfALocalResource) {
  pyx::ORef<CxAccessProvider> local = Make("stranger", "BusyRanges");
  EXPECT_EQ(local->GetOwner(), U("owner"));
  for (const OUString& owner : {URL("owner", "other.example.org"), LocalURL("nobody"), U("owner"), OUString()}) {
    SCOPED_TRACE(owner.toUtf8());
    try {
      pyx::ORef<CxAccessProvider> p(new CxAccessProvider(0, *pProviderService, pUTC, pTimeZones.get(), U("stranger"),
                                                         owner, pEvents.get(), U("BusyRanges")));
      ADD_FAILURE() << "no exception";
    } catch (pyx::OBaseException* e) {
      std::unique_ptr<pyx::OBaseException> caught = pyxSalvageException(e);
      EXPECT_TRUE(pyxMatchException(ContainerNotExistsException::classInfo(), caught.get()));
    }
  }
}

TEST_F(ProviderTest, TheSessionZoneReachesTheClientLayerAndLaterQueries) {
  StoreEvent({{"Uid", US("e")},
              {"Title", US("Meeting")},
              {"Owner", Organizer(LocalURL("owner"))},
              {"TimeZoneUid", US("UTC")},
              {"StartDate", DtTm(20260301, 9000000)},
              {"EndDate", DtTm(20260301, 10000000)}});
  pyx::ORef<CxAccessProvider> provider = Make("owner", "Events");
  provider->SetTimeZone(pPlus2);
  EXPECT_EQ(provider->GetTimeZone(), pPlus2);
  auto* client = static_cast<CxPropertyFilterAccess*>(provider->GetAccess(U("Client.Rights")));
  EXPECT_EQ(static_cast<CxScheduleItemFilter&>(client->GetFilter()).GetTimeZone(), pPlus2);
  EXPECT_EQ(static_cast<CxSmartRecurrenceUpdateAccess*>(provider->GetAccess(U("Recurring.Client.Rights")))
                ->GetTimeZone(),
            pPlus2);
  // Queries built now read and convert in the new zone.
  const DateTime eleven(Date(20260301), Time(11000000));
  EXPECT_EQ(As<DateTime>(RunQuery(*provider, "Client.Rights", Window(), {"StartDate"})["e"]["StartDate"]), eleven);
  EXPECT_EQ(As<DateTime>(RunQuery(*provider, "Recurring.Client.Rights", Window(), {"StartDate"})["e"]["StartDate"]),
            eleven);

  // On "Resources" the zone is only kept.
  pyx::ORef<CxAccessProvider> resources = Make("owner", "Resources");
  resources->SetTimeZone(pPlus2);
  EXPECT_EQ(resources->GetTimeZone(), pPlus2);
}

// Records the change lists of a live query.
class Listener : public ICxQueryListener {
 public:
  void UpdateQuery(const CxMappedPropertyList<CxPropertySetUpdate>& changes) override {
    for (unsigned short i = 0; i < changes.Count(); ++i)
      rows.push_back(std::to_string(changes.GetObject(i)->nType) + ":" + changes.GetObject(i)->aUid.toUtf8());
  }
  std::vector<std::string> rows;
};

TEST_F(ProviderTest, AChainLivesAsLongAsAQueryOrAJobUsesIt) {
  pyx::ORef<CxAccessProvider> provider = Make("owner", "Events");
  CxAccessProvider* raw = provider.get();
  std::unique_ptr<CxQuery> query(provider->CreateQuery(U("Client.Rights"), Window(), NameList({"Title"}), 0));
  ASSERT_NE(query, nullptr);
  pyx::ORef<Listener> listener(new Listener());
  query->SetListener(listener.get());
  CxMappedPropertyList<CxPropertySetUpdate> list;
  query->StartQuery(list);
  // A job of the view still uses the chain: it holds its own reference.
  pyx::ORef<CxAccessProvider> job = provider;
  ICxObjectAccess* access = job->GetAccess(U("Client.Rights"));

  // The view logs in again: its reference goes.
  provider.clear();
  EXPECT_EQ(raw->refCount(), 2);
  CxPropertyValueList values = Values(*access, {{"Uid", US("new")},
                                                {"Title", US("Lunch")},
                                                {"StartDate", DtTm(20260301, 12000000)},
                                                {"EndDate", DtTm(20260301, 13000000)}});
  ASSERT_NE(access->CreateRecord(values), nullptr);
  job.clear();
  EXPECT_EQ(raw->refCount(), 1);

  // The live query still hears the container through the chain it holds.
  CxContainerObject* record = pEvents->GetObject(U("new"));
  CxPropertyValueList change;
  change.AddValue(U("Title"), US("Late lunch"));
  pEvents->TranslatePropertyValues(change);
  ASSERT_EQ(pEvents->UpdateProperties(U("new"), record, change, 1), ktlb::kOk);
  EXPECT_EQ(listener->rows, (std::vector<std::string>{"4:", "2:new", "3:new"}));
  query.reset();  // the last reference: the chain goes (the sanitizers watch)
  ASSERT_EQ(pEvents->UpdateProperties(U("new"), record, change, 1), ktlb::kOk);
}

TEST_F(ProviderTest, InteropNeedsDeliveryOnReadAtEachCall) {
  pyx::ORef<CxAccessProvider> provider = Make("interoperability", "Events");
  ICxObjectAccess* client = nullptr;
  pProviderService->SetReceive(true);
  client = provider->GetAccess(U("Interop"));
  EXPECT_NE(client, nullptr);
  pProviderService->SetReceive(false);
  EXPECT_EQ(provider->GetAccess(U("Interop")), nullptr);

  // Options that do not say so count as off.
  pProviderService->SetOptions(XPropertySetRef());
  EXPECT_EQ(provider->GetAccess(U("Interop")), nullptr);
  auto* options = new FakeOptions();
  pProviderService->SetOptions(XPropertySetRef(options));
  EXPECT_EQ(provider->GetAccess(U("Interop")), nullptr);  // no "CoreReceiveOptions"
  options->Set("CoreReceiveOptions", ObxAny::make(true));
  EXPECT_EQ(provider->GetAccess(U("Interop")), nullptr);  // not a property set
  auto* receive = new FakeOptions();
  options->Set("CoreReceiveOptions", ObxAny::make(XPropertySetRef(receive)));
  EXPECT_EQ(provider->GetAccess(U("Interop")), nullptr);  // no "Enable"
  receive->Set("Enable", ObxAny::make(int32_t(1)));
  EXPECT_EQ(provider->GetAccess(U("Interop")), nullptr);  // not a boolean
  receive->Set("Enable", ObxAny::make(true));
  EXPECT_EQ(provider->GetAccess(U("Interop")), client);
  receive->Fail(true);
  EXPECT_EQ(provider->GetAccess(U("Interop")), nullptr);
  EXPECT_EQ(pyx::pendingExceptionCount(), 0u);

  // This server's own delivery session needs no option.
  pyx::ORef<CxAccessProvider> own = Make("interoperability", "Events", true);
  EXPECT_NE(own->GetAccess(U("Interop")), nullptr);
}

TEST_F(ProviderTest, OnlyTheAccountWhoseRecordExistsIsTheInteropSession) {
  // An ordinary session never gets "Interop".
  pProviderService->SetReceive(true);
  for (const char* user : {"owner", "super", "admin", "stranger"}) {
    SCOPED_TRACE(user);
    EXPECT_EQ(Make(user, "Events", true)->GetAccess(U("Interop")), nullptr);
  }
  // Without its record the account is an ordinary session with no rights.
  pResources->RemoveRecord(U("interoperability"), pResources->GetObject(U("interoperability")));
  pyx::ORef<CxAccessProvider> gone = Make("interoperability", "Events", true);
  EXPECT_FALSE(gone->IsInteropSession());
  EXPECT_EQ(gone->GetAccess(U("Interop")), nullptr);
  EXPECT_EQ(gone->GetAccess(OUString()), nullptr);
}

// The server-to-server account on one owner's events: what delivery needs,
// not a super-administrator's rights.
class InteropTest : public ProviderTest {
 protected:
  InteropTest() {
    pProviderService->SetReceive(true);
    pOwners = StoreEvent({{"Uid", US("owners")},
                          {"Title", US("Planning")},
                          {"AccessLevel", U16(CxLevelPublic)},
                          {"Owner", Organizer(LocalURL("owner"))},
                          {"Participants", Participants({Participant(URL("guest", "peer.example.org"))})},
                          {"TimeZoneUid", US("UTC")},
                          {"StartDate", DtTm(20260301, 9000000)},
                          {"EndDate", DtTm(20260301, 10000000)}});
    pCopy = StoreEvent({{"Uid", US("copy")},
                        {"Title", US("Invitation")},
                        {"Owner", Organizer(URL("boss", "peer.example.org"))},
                        {"Participants", Participants({Participant(LocalURL("owner"))})},
                        {"TimeZoneUid", US("UTC")},
                        {"StartDate", DtTm(20260302, 9000000)},
                        {"EndDate", DtTm(20260302, 10000000)}});
    xProvider = Make("interoperability", "Events", false, std::make_shared<chaintest::PeerSender>("peer.example.org"));
    pInterop = xProvider->GetAccess(U("Interop"));
  }

  OUString Title(const char* uid) {
    const CxContainerObject* record = pEvents->GetObject(U(uid));
    return record ? static_cast<const CxScheduleItem*>(record)->aTitle : U("<none>");
  }

  CxContainerObject* pOwners;
  CxContainerObject* pCopy;
  pyx::ORef<CxAccessProvider> xProvider;
  ICxObjectAccess* pInterop;
};

TEST_F(InteropTest, CopiesAreDeliveredWhole) {
  ASSERT_NE(pInterop, nullptr);
  CxPropertyValueList request = Values(*pInterop, {{"Uid", US("invite")},
                                                   {"Title", US("Review")},
                                                   {"Owner", Organizer(URL("boss", "peer.example.org"))},
                                                   {"StartDate", DtTm(20260303, 9000000)},
                                                   {"EndDate", DtTm(20260303, 10000000)}});
  EXPECT_NE(pInterop->CreateRecord(request), nullptr);
  EXPECT_EQ(Title("invite"), U("Review"));

  CxPropertyValueList update = Values(*pInterop, {{"Title", US("Moved")}});
  EXPECT_EQ(pInterop->UpdateProperties(U("copy"), pCopy, update, CxWriteModeNormal), ktlb::kOk);
  EXPECT_EQ(Title("copy"), U("Moved"));
  EXPECT_EQ(AccessModeOf(*pInterop, pCopy), CxAccessModeFull);

  EXPECT_EQ(pInterop->RemoveRecord(U("copy"), pCopy), ktlb::kOk);
  EXPECT_TRUE(pCopy->bRemoved);
}

TEST_F(InteropTest, TheOwnersItemsAreNeitherMadeChangedNorRemoved) {
  // A request without an organizer would become the owner's own item.
  CxPropertyValueList plain = Values(*pInterop, {{"Uid", US("forged")}, {"Title", US("Forged")}});
  EXPECT_EQ(pInterop->CreateRecord(plain), nullptr);
  CxPropertyValueList named = Values(*pInterop, {{"Uid", US("forged")}, {"Owner", Organizer(LocalURL("owner"))}});
  EXPECT_EQ(pInterop->CreateRecord(named), nullptr);
  EXPECT_EQ(pEvents->GetObject(U("forged")), nullptr);
  // A creation naming a live record would change it in place.
  CxPropertyValueList clash =
      Values(*pInterop,
             {{"Uid", US("owners")}, {"Title", US("Taken")}, {"Owner", Organizer(URL("boss", "peer.example.org"))}});
  EXPECT_EQ(pInterop->CreateRecord(clash), nullptr);
  // A copy cannot be turned into the owner's item.
  CxPropertyValueList takeover = Values(*pInterop, {{"Owner", Organizer(LocalURL("owner"))}, {"Title", US("Mine")}});
  pInterop->UpdateProperties(U("copy"), pCopy, takeover, CxWriteModeNormal);
  EXPECT_EQ(Title("copy"), U("Invitation"));

  CxPropertyValueList update = Values(*pInterop, {{"Title", US("Cancelled")}});
  pInterop->UpdateProperties(U("owners"), pOwners, update, CxWriteModeNormal);
  EXPECT_EQ(Title("owners"), U("Planning"));
  pInterop->RemoveRecord(U("owners"), pOwners);
  EXPECT_FALSE(pOwners->bRemoved);
  EXPECT_EQ(AccessModeOf(*pInterop, pOwners), 0);
  EXPECT_TRUE(IsVoid(Read(*pInterop, pOwners, {"Title"})["Title"]));
  // Nor does a creation revive a removed item of the owner under another
  // organizer: the owner's values would come back as a copy read in full.
  ASSERT_EQ(pEvents->RemoveRecord(U("owners"), pOwners), ktlb::kOk);
  CxPropertyValueList revive =
      Values(*pInterop, {{"Uid", US("owners")}, {"Owner", Organizer(URL("boss", "peer.example.org"))}});
  EXPECT_EQ(pInterop->CreateRecord(revive), nullptr);
  EXPECT_TRUE(pOwners->bRemoved);
  EXPECT_TRUE(chaintest::SendLog::Get().Take().empty());
}

TEST_F(InteropTest, ASecondEntryOfAPropertySlipsPastNoCheck) {
  // The record takes the first entry of a property: the checks must judge
  // that one.
  CxPropertyValueList takeover = Values(*pInterop, {{"Owner", Organizer(LocalURL("owner"))},
                                                    {"Owner", Organizer(URL("boss", "peer.example.org"))}});
  pInterop->UpdateProperties(U("copy"), pCopy, takeover, CxWriteModeNormal);
  EXPECT_EQ(chaintest::Utf8(*static_cast<CxScheduleItem*>(pCopy)->aOwner.aResourceUid.Get()),
            chaintest::Utf8(URL("boss", "peer.example.org")));

  CxPropertyValueList forged = Values(*pInterop, {{"Uid", US("forged")},
                                                  {"Owner", Organizer(LocalURL("owner"))},
                                                  {"Owner", Organizer(URL("boss", "peer.example.org"))}});
  CxContainerObject* made = pInterop->CreateRecord(forged);
  if (made) {
    EXPECT_EQ(chaintest::Utf8(*static_cast<CxScheduleItem*>(made)->aOwner.aResourceUid.Get()),
              chaintest::Utf8(URL("boss", "peer.example.org")));
  }

  CxPropertyValueList clash = Values(*pInterop, {{"Uid", US("owners")},
                                                 {"Uid", US("fresh")},
                                                 {"Title", US("Taken")},
                                                 {"Owner", Organizer(URL("boss", "peer.example.org"))}});
  pInterop->CreateRecord(clash);
  EXPECT_EQ(Title("owners"), U("Planning"));
}

TEST_F(InteropTest, RepliesComeOnlyFromTheSender) {
  auto reply = [&](const char* host, unsigned short state) {
    CxPropertyValueList values =
        Values(*pInterop, {{"Participants", Participants({Participant(URL("guest", host), 2, true, state)})}});
    return pInterop->UpdateProperties(U("owners"), pOwners, values, CxWriteModeReply);
  };
  auto state = [&] { return static_cast<CxScheduleItem*>(pOwners)->aParticipants.GetObject(0)->nState; };
  reply("elsewhere.example.org", 3);
  EXPECT_EQ(state(), 1);
  reply("peer.example.org", 3);
  EXPECT_EQ(state(), 3);
  // A reply sends nothing further.
  EXPECT_TRUE(chaintest::SendLog::Get().Take().empty());

  // A session without a reply sender applies no reply at all.
  pyx::ORef<CxAccessProvider> unnamed = Make("interoperability", "Events");
  CxPropertyValueList values = Values(*unnamed->GetAccess(U("Interop")),
                                      {{"Participants", Participants({Participant(URL("guest", "peer.example.org"),
                                                                                  2, true, 4)})}});
  unnamed->GetAccess(U("Interop"))->UpdateProperties(U("owners"), pOwners, values, CxWriteModeReply);
  EXPECT_EQ(state(), 3);
}

TEST_F(InteropTest, TasksFollowTheSameRule) {
  pyx::ORef<CxAccessProvider> tasks = Make("interoperability", "Tasks");
  ICxObjectAccess* access = tasks->GetAccess(U("Interop"));
  ASSERT_NE(access, nullptr);
  CxPropertyValueList copy =
      Values(*access, {{"Uid", US("t1")}, {"Owner", Organizer(URL("boss", "peer.example.org"))}});
  EXPECT_NE(access->CreateRecord(copy), nullptr);
  CxPropertyValueList own = Values(*access, {{"Uid", US("t2")}});
  EXPECT_EQ(access->CreateRecord(own), nullptr);
}

TEST_F(InteropTest, ResourcesAndTimeZonesAreReadOnly) {
  pyx::ORef<CxAccessProvider> resources = Make("interoperability", "Resources");
  ICxObjectAccess* rights = resources->GetAccess(U("Rights"));
  ASSERT_NE(rights, nullptr);
  CxContainerObject* owner = pResources->GetObject(U("owner"));
  CxContainerObject* self = pResources->GetObject(U("interoperability"));
  auto read = Read(*rights, owner, {"Login", "Uid", "Name", "EMail", "CalendarURL", "Password", "IsAdministrator",
                                    "Designates", "TimeModifiers"});
  EXPECT_EQ(As<OUString>(read["Login"]), U("owner"));
  EXPECT_EQ(As<OUString>(read["Name"]), U("Olga Owner"));
  EXPECT_EQ(As<OUString>(read["CalendarURL"]), LocalURL("owner"));
  for (const char* hidden : {"Password", "IsAdministrator", "Designates", "TimeModifiers"}) {
    SCOPED_TRACE(hidden);
    EXPECT_TRUE(IsVoid(read[hidden]));
  }
  EXPECT_EQ(AccessModeOf(*rights, owner), CxAccessModeReadOnly);
  EXPECT_EQ(AccessModeOf(*rights, self), CxAccessModeReadOnly);

  // Delivery looks participants up by login.
  CxPropertySetQuery byLogin;
  byLogin.aQuery.Append(Cond("Login", CxOpEqual, US("owner")));
  auto rows = RunQuery(*resources, "Rights", byLogin, {"Uid"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(As<OUString>(rows.begin()->second["Uid"]), U("owner"));

  // Nothing is written: not another record, not its own, no new record.
  CxPropertyValueList grant = Values(*rights, {{"IsSuperAdministrator", Bool(1)}, {"Name", US("Mallory")}});
  rights->UpdateProperties(U("owner"), owner, grant, CxWriteModeNormal);
  CxPropertyValueList own = Values(*rights, {{"Name", US("Mallory")}});
  rights->UpdateProperties(U("interoperability"), self, own, CxWriteModeNormal);
  EXPECT_EQ(static_cast<CxResource*>(owner)->aName, U("Olga Owner"));
  EXPECT_EQ(static_cast<CxResource*>(self)->aName, U("Interoperability"));
  EXPECT_FALSE(static_cast<CxResource*>(owner)->bIsSuperAdministrator);
  CxPropertyValueList create = Values(*rights, {{"Uid", US("mallory")}, {"Login", US("mallory")}});
  EXPECT_EQ(rights->CreateRecord(create), nullptr);
  rights->RemoveRecord(U("owner"), owner);
  EXPECT_FALSE(owner->bRemoved);

  // Time zones: read through queries, as read-only rows.
  pyx::ORef<CxAccessProvider> zones = Make("interoperability", "TimeZones", true);
  auto zoneRows = RunQuery(*zones, "Rights", CxPropertySetQuery(), {"Uid", "AccessMode"});
  ASSERT_EQ(zoneRows.count("UTC"), 1u);
  EXPECT_EQ(As<unsigned short>(zoneRows["UTC"]["AccessMode"]), CxAccessModeReadOnly);
  EXPECT_EQ(zones->GetRestrictedAccess()->CreateRecord(create), nullptr);
}

class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest() {
    HpfStoreDirectoryRef dir;
    EXPECT_EQ(xFile->getRootDirectory()->createDirectory(dir, OUString(), U("Resources"), hpf::kModeReadWrite),
              ktlb::kOk);
    pResources = std::make_unique<CxResources>(U("Resources"), dir);
  }
  CxContainerObject* Add(const char* uid, const char* login) {
    CxPropertyValueList values;
    values.AddValue(U("Uid"), US(uid));
    values.AddValue(U("Login"), US(login));
    pResources->TranslatePropertyValues(values);
    return pResources->CreateRecord(values);
  }
  cxtest::TempStore aStore;
  HpfStoreFileRef xFile = aStore.Open();
  std::unique_ptr<CxResources> pResources;
};

TEST_F(ResourcesTest, LoginsMatchExactlyAndRemovedRecordsAreSkipped) {
  Add("", "");
  Add("a", "anna");
  CxContainerObject* old = Add("b", "bert");
  EXPECT_EQ(pResources->GetResourceByLogin(U("anna")), pResources->GetObject(U("a")));
  EXPECT_EQ(pResources->GetResourceByLogin(U("Anna")), nullptr);
  EXPECT_EQ(pResources->GetResourceByLogin(U("ann")), nullptr);
  pResources->RemoveRecord(U("b"), old);
  EXPECT_EQ(pResources->GetResourceByLogin(U("bert")), nullptr);
  Add("c", "bert");
  EXPECT_EQ(pResources->GetResourceByLogin(U("bert")), pResources->GetObject(U("c")));
  // The empty login is no login: it never reaches the internal record.
  EXPECT_EQ(pResources->GetResourceByLogin(OUString()), nullptr);
}

}  // namespace
}  // namespace providertest
