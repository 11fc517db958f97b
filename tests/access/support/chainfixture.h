// The world of the access-chain tests: a store with the "Resources",
// "TimeZones" and one owner's "Events" and "Tasks" containers, a calendar
// service double, calendar URLs, send-protocol doubles that record what
// would be sent, and the chains of the "Events" and "Tasks" types as the
// access provider stacks them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../../datamodel/calvalues.h"
#include "../../objectmodel/support/values.h"
#include "access/accesslayers.h"
#include "access/calendarservice.h"
#include "access/replysender.h"
#include "datamodel/calendarurls.h"
#include "datamodel/event.h"
#include "datamodel/participant.h"
#include "datamodel/resource.h"
#include "datamodel/task.h"
#include "datamodel/timezone.h"
#include "hpf/storefile.h"
#include "objectmodel/objectcontainer.h"
#include "pyx/socketaddr.h"

namespace chaintest {

using cxtest::U;
using kbu::OUString;

inline constexpr const char* kHost = "cal.example.org";
inline constexpr const char* kPort = "4711";

// Calendar URLs ".schedule://" user "@" host [":" port] "/" path, without
// escapes; equal texts are equal URLs.
class TestURLs : public ICxCalendarURLs {
 public:
  OUString CreateCalendarURL(const OUString& host, const OUString& port, const OUString& user,
                             const OUString& path) override;
  bool ParseCalendarURL(const OUString& url, OUString& host, OUString& port, OUString& user,
                        OUString& path) override;
  bool CalendarURLEqual(const OUString& a, const OUString& b) override { return a == b; }
};

// The calendar URL of `login` on this server, or on `host`:`port`.
OUString LocalURL(const char* login);
OUString URL(const char* login, const char* host, const char* port = kPort);

// One delivery handed to a send protocol.
struct Sent {
  std::string scheme;         // "schedule" or "mailto"
  std::string receiver;       // the URL handed to getScheduleProtocol
  std::string containerType;  // "Events" or "Tasks"
  int16_t kind = 0;
  std::string uid;
  Sequence<PropertyValue> values;

  // A value by name; void when absent.
  CxAny Value(const char* name, CxPropertyType* type) const;
  // The participants of the "Participants" value.
  std::vector<CxParticipant> Participants() const;
};

// The send-protocol doubles, registered in the process service manager under
// the services of ".schedule" and "mailto", and one under a service of the
// scheme "http" that the chain must never reach.
class SendLog {
 public:
  static SendLog& Get();
  void Clear();
  std::vector<Sent> Take();
  void Record(Sent sent);
  // Names of the services created so far.
  std::vector<std::string> Created() const;
  void NoteCreated(const std::string& service);

 private:
  mutable std::mutex aMutex;
  std::vector<Sent> aSent;
  std::vector<std::string> aCreated;
};
void RegisterSendProtocols();

// The calendar service double: host kHost, port kPort; "alias.example.org"
// is this server's other name; the canonical names of hosts are what
// `canonical` says (a cached answer). Host names are never looked up.
class FakeService : public ICxCalendarService {
 public:
  FakeService(CxObjectContainer& resources, CxObjectContainer& timeZones)
      : rResources(resources), rTimeZones(timeZones) {}
  CxObjectContainer& GetResources() override { return rResources; }
  CxObjectContainer& GetTimeZones() override { return rTimeZones; }
  OUString GetHostName() override { return U(kHost); }
  OUString GetPort() override { return U(kPort); }
  bool CalendarURLToLocalOwnerUid(const OUString& url, OUString& uid) override;
  void CutPortIfLocalCoreURL(OUString& url) override;
  bool GetCanonicalHostName(const OUString& host, OUString& canonical) override;

  std::map<std::string, std::string> canonical;

 private:
  bool NamesThisServer(const OUString& host, const OUString& port) const;
  CxObjectContainer& rResources;
  CxObjectContainer& rTimeZones;
};

// A reply sender that speaks for the users of one peer server.
class PeerSender : public ICxReplySender {
 public:
  explicit PeerSender(std::string host) : aHost(std::move(host)) {}
  bool IsReplySender(const OUString& participantUrl) override;

 private:
  std::string aHost;
};

// A resolver that answers every name and counts the lookups.
class CountingResolver : public pyx::IHostResolver {
 public:
  bool resolve(const std::string& name, pyx::OHostEntry& out) override;
  bool localHostname(std::string& out) override;
  int Lookups() const { return nLookups.load(); }
  std::map<std::string, std::string> canonical;  // name -> canonical; others resolve to themselves

 private:
  std::atomic<int> nLookups{0};
};

// The layers of one owner's "Events" or "Tasks" container for one user:
// pre-filter, rights layer, client layer.
struct Chain {
  std::unique_ptr<CxPropertyFilterAccess> layer1;
  std::unique_ptr<CxRestrictedAccess> layer2;
  std::unique_ptr<CxPropertyFilterAccess> layer3;
  ~Chain() {
    layer3.reset();
    layer2.reset();
    layer1.reset();
  }
  ICxObjectAccess& Rights() const { return *layer2; }
  ICxObjectAccess& Client() const { return *layer3; }
};

// The layers of a shared container: a pre-filter (may be null) and the
// rights layer.
struct SharedChain {
  std::unique_ptr<CxPropertyFilterAccess> layer1;
  std::unique_ptr<CxRestrictedAccess> layer2;
  ~SharedChain() {
    layer2.reset();
    layer1.reset();
  }
  ICxObjectAccess& Rights() const { return *layer2; }
};

// Records the change notifications it hears, values by name.
class Heard : public ICxModifiedListener {
 public:
  struct Change {
    std::string kind;  // "modified", "created", "removed"
    std::string uid;
    std::map<std::string, CxAny> oldValues, newValues;
  };
  void ObjectModified(CxContainerObject*, CxContainerObject* record, const CxPropertyValueList& oldValues,
                      const CxPropertyValueList& newValues) override;
  void ObjectCreated(CxContainerObject* record) override;
  void ObjectRemoved(CxContainerObject* record) override;
  std::vector<Change> changes;
};

// Users of the tests, by uid (the login is the uid): "owner" owns the
// containers; "designate" is in its "Designates"; "viewer" has the rights
// the test gives it; "admin" is an administrator, "super" a
// super-administrator, "stranger" has the owner's default rights;
// "participant" is a further local user.
class ChainWorld : public ::testing::Test {
 protected:
  // Opens the containers in `file` and fills them.
  void SetUpWorld(HpfStoreFileRef file);
  void TearDownWorld();

  // Creates a resource with uid and login `uid`, not an administrator, with
  // the given further values.
  CxContainerObject* AddUser(const char* uid, std::initializer_list<std::pair<const char*, CxAny>> values = {});
  // Writes values to a resource record directly.
  void SetUser(const char* uid, std::initializer_list<std::pair<const char*, CxAny>> values);
  // The owner grants `uid` these view rights (public, confidential, private).
  void Grant(const char* uid, unsigned short viewPublic, unsigned short viewConfidential, unsigned short viewPrivate);

  std::unique_ptr<Chain> EventsChain(const char* user, std::shared_ptr<ICxReplySender> sender = nullptr);
  std::unique_ptr<Chain> TasksChain(const char* user, std::shared_ptr<ICxReplySender> sender = nullptr);
  std::unique_ptr<SharedChain> ResourcesChain(const char* user);
  std::unique_ptr<SharedChain> TimeZonesChain(const char* user);
  // The "BusyRanges" view of the owner's events.
  std::unique_ptr<Chain> BusyRangesChain();

  // Values translated through an access.
  static CxPropertyValueList Values(const ICxObjectAccess& access,
                                    std::initializer_list<std::pair<const char*, CxAny>> entries);
  static CxPropertyNameList Names(const ICxObjectAccess& access, std::initializer_list<const char*> names);
  // Reads through an access: values by name.
  static std::map<std::string, CxAny> Read(const ICxObjectAccess& access, const CxContainerObject* record,
                                           std::initializer_list<const char*> names = {});
  static unsigned short AccessModeOf(const ICxObjectAccess& access, const CxContainerObject* record);

  // Stores an item directly in the container (past every layer).
  CxContainerObject* StoreEvent(std::initializer_list<std::pair<const char*, CxAny>> values);
  CxContainerObject* StoreTask(std::initializer_list<std::pair<const char*, CxAny>> values);

  static CxAny Participant(const OUString& url, unsigned short role = 2, bool updateCalendar = true,
                           unsigned short state = 1, const char* name = "");
  static CxAny Participants(std::initializer_list<CxAny> participants);
  static CxAny Organizer(const OUString& url);

  HpfStoreFileRef xFile;
  std::unique_ptr<CxObjectContainer> pResources;
  std::unique_ptr<CxObjectContainer> pTimeZones;
  std::unique_ptr<CxObjectContainer> pEvents;
  std::unique_ptr<CxObjectContainer> pTasks;
  std::unique_ptr<FakeService> pService;
  CxTimeZone* pUTC = nullptr;
  CxTimeZone* pPlus2 = nullptr;  // two hours ahead of UTC

 private:
  std::unique_ptr<Chain> MakeChain(CxObjectContainer& container, bool events, const char* user,
                                   std::shared_ptr<ICxReplySender> sender);
  TestURLs aURLs;
  ICxCalendarURLs* pPreviousURLs = nullptr;
};

std::string Utf8(const OUString& s);
// caltest::Describe, with "void" for a blanked value.
inline std::string Describe(const CxAny& value) {
  return value.GetType() == CxVoidPropertyType::GetPropertyType() ? "void" : caltest::Describe(value);
}

}  // namespace chaintest

// The store helper needs the test program's build settings, so the fixture
// that owns a store is defined in test programs only.
#ifdef CX_BINARY_DIR
#include "../../objectmodel/support/store.h"

namespace chaintest {

class ChainTest : public ChainWorld {
 protected:
  ChainTest() { SetUpWorld(aStore.Open()); }
  ~ChainTest() override { TearDownWorld(); }

 private:
  cxtest::TempStore aStore;
};

}  // namespace chaintest
#endif
