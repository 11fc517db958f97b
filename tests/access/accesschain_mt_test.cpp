// The access chain under threads: reads through one session's chain while
// another session writes, the owner's grants change, listeners come and go
// and the session zone changes; every change is sent exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "access/accessmode.h"
#include "access/scheduleitemrestrictor.h"
#include "chainfixture.h"

namespace chaintest {
namespace {

using namespace cxtest;

class CountingListener : public ICxModifiedListener {
 public:
  void ObjectModified(CxContainerObject*, CxContainerObject*, const CxPropertyValueList&,
                      const CxPropertyValueList&) override {
    ++calls;
  }
  void ObjectCreated(CxContainerObject*) override { ++calls; }
  void ObjectRemoved(CxContainerObject*) override { ++calls; }
  std::atomic<int> calls{0};
};

class AccessChainMtTest : public ChainTest {};

TEST_F(AccessChainMtTest, ReadsWritesGrantsAndListenersTogether) {
  constexpr int kItems = 12;
  constexpr int kWrites = 60;
  std::vector<CxContainerObject*> items;
  for (int i = 0; i < kItems; ++i)
    items.push_back(StoreEvent({{"Title", US("Item")},
                                {"AccessLevel", U16(i % 2 ? CxLevelPublic : CxLevelPrivate)},
                                {"Owner", Organizer(LocalURL("owner"))},
                                {"Participants", Participants({Participant(URL("bob", "other.example.net"))})}}));
  auto writer = EventsChain("owner");
  auto reader = EventsChain("viewer");
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};

  std::vector<std::thread> threads;
  threads.emplace_back([&] {  // the owner edits
    for (int n = 0; n < kWrites; ++n) {
      CxContainerObject* item = items[n % kItems];
      CxPropertyValueList values = Values(writer->Client(), {{"Title", US(n % 2 ? "odd" : "even")}});
      writer->Client().UpdateProperties(item->aUid, item, values, 1);
    }
    done = true;
  });
  threads.emplace_back([&] {  // the owner's grants change
    for (int n = 0; !done; ++n) {
      Grant("viewer", n % 2 ? 1 : 3, 3, n % 2 ? 1 : 3);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  threads.emplace_back([&] {  // queries come and go on the reader's chain
    while (!done) {
      CountingListener listener;
      reader->Client().AddModifiedListener(&listener);
      std::this_thread::yield();
      reader->Client().RemoveModifiedListener(&listener);
    }
  });
  threads.emplace_back([&] {  // the session zone changes
    for (int n = 0; !done; ++n) reader->layer3->GetFilter().SetTimeZone(n % 2 ? pPlus2 : pUTC);
  });
  for (int r = 0; r < 2; ++r)
    threads.emplace_back([&] {  // scans read under the container's lock, as queries do
      while (!done) {
        {
          CxObjectIterator it(*pEvents);
          while (it.HasMoreElements()) {
            CxContainerObject* item = it.Next();
            auto read = Read(reader->Client(), item, {"Title", "AccessMode"});
            const std::string mode = Describe(read["AccessMode"]);
            const std::string title = Describe(read["Title"]);
            if ((mode != "0" && mode != "48") ||
                (title != "void" && title != "'odd'" && title != "'even'" && title != "'Item'"))
              ++badReads;
          }
        }
        // Scans hold the lock shared; a pause lets the writers in.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(badReads, 0);
  EXPECT_EQ(SendLog::Get().Take().size(), static_cast<size_t>(kWrites)) << "one request per change";
}

TEST_F(AccessChainMtTest, WritersOfTwoOwnersSendTheirOwnChanges) {
  // Two sessions with full rights write at once; each change is sent by its
  // own writer, once.
  auto owner = EventsChain("owner");
  auto designate = EventsChain("designate");
  CxContainerObject* a = StoreEvent({{"Owner", Organizer(LocalURL("owner"))},
                                     {"Participants", Participants({Participant(URL("bob", "other.example.net"))})}});
  CxContainerObject* b = StoreEvent({{"Owner", Organizer(LocalURL("owner"))},
                                     {"Participants", Participants({Participant(U("mailto:eve@example.com"))})}});
  constexpr int kWrites = 40;
  auto run = [&](Chain& chain, CxContainerObject* item) {
    for (int n = 0; n < kWrites; ++n) {
      CxPropertyValueList values = Values(chain.Client(), {{"Title", US(n % 2 ? "x" : "y")}});
      chain.Client().UpdateProperties(item->aUid, item, values, 1);
    }
  };
  std::thread first([&] { run(*owner, a); });
  std::thread second([&] { run(*designate, b); });
  first.join();
  second.join();
  int toBob = 0, toEve = 0;
  for (const Sent& sent : SendLog::Get().Take()) (sent.scheme == "mailto" ? toEve : toBob)++;
  EXPECT_EQ(toBob, kWrites);
  EXPECT_EQ(toEve, kWrites);
}

TEST_F(AccessChainMtTest, RightsReadWhileTheOwnerRevokesThemAreNotKept) {
  // The owner makes "viewer" a designate and revokes it again, ending
  // revoked, while chains for "viewer" are built: none may keep the revoked
  // full rights.
  constexpr int kToggles = 40;
  std::atomic<bool> done{false};
  std::vector<std::unique_ptr<CxScheduleItemRestrictor>> restrictors;
  std::thread owner([&] {
    for (int n = 0; n < kToggles; ++n) {
      CxPropertyList<OUString> designates;
      if (n % 2 == 0) designates.Append(U("viewer"));
      SetUser("owner", {{"Designates", CxAny(&designates, UString_GetPropertyType()->GetListPropertyType())}});
    }
    done = true;
  });
  while (!done && restrictors.size() < 400)
    restrictors.push_back(std::make_unique<CxScheduleItemRestrictor>(*pService, U("Events"), U("owner"), U("viewer")));
  owner.join();
  ASSERT_FALSE(restrictors.empty());
  int kept = 0;
  for (const auto& r : restrictors) kept += r->HasFullRights();
  EXPECT_EQ(kept, 0);
  restrictors.clear();
}

TEST_F(AccessChainMtTest, TwoAdministratorsCannotGiveOneLoginToTwoResources) {
  // Round by round both administrators give the same new login to another
  // user at once (and, every other round, create a user with it).
  constexpr int kRounds = 40;
  auto first = ResourcesChain("admin");
  AddUser("admin2", {{"IsAdministrator", Bool(1)}});
  auto second = ResourcesChain("admin2");
  std::atomic<int> ready{0};
  auto race = [&](SharedChain& chain, const char* target, int side) {
    for (int n = 0; n < kRounds; ++n) {
      const std::string login = "login" + std::to_string(n);
      ++ready;
      while (ready < 2 * (n + 1)) std::this_thread::yield();
      if (n % 2 == 0) {
        CxContainerObject* record = pResources->GetObject(U(target));
        CxPropertyValueList values = Values(chain.Rights(), {{"Login", US(login.c_str())}});
        chain.Rights().UpdateProperties(record->aUid, record, values, 1);
      } else {
        const std::string uid = "new" + std::to_string(n) + "-" + std::to_string(side);
        CxPropertyValueList values = Values(chain.Rights(), {{"Uid", US(uid.c_str())}, {"Login", US(login.c_str())}});
        chain.Rights().CreateRecord(values);
      }
    }
  };
  std::thread a([&] { race(*first, "viewer", 0); });
  std::thread b([&] { race(*second, "stranger", 1); });
  a.join();
  b.join();
  std::map<std::string, int> holders;
  std::unique_ptr<CxObjectIterator> it(pResources->CreateObjectIterator(CxPropertySetQuery()));
  while (it->HasMoreElements()) {
    const auto* resource = static_cast<const CxResource*>(it->Next());
    if (!resource->bRemoved) ++holders[Utf8(resource->aLogin)];
  }
  it.reset();
  // A later login given by an update replaces the earlier one; of two
  // creations with one login exactly one is made.
  for (int n = 0; n < kRounds; ++n)
    if (n % 2)
      EXPECT_EQ(holders["login" + std::to_string(n)], 1) << n;
    else
      EXPECT_LE(holders["login" + std::to_string(n)], 1) << n;
}

}  // namespace
}  // namespace chaintest
