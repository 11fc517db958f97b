// Access providers shared by the jobs of one data view: queries are built,
// started and released, records are written and read through the view's
// chains and the session zone changes, while the same view logs in again and
// again (dropping its providers). A query that lives through every login
// must still hold exactly what a fresh query finds at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "access/accessmode.h"
#include "access/query.h"
#include "objectmodel/conditions.h"
#include "providerworld.h"
#include "records.h"

namespace providertest {
namespace {

using namespace cxtest;
using chaintest::LocalURL;

// The providers of one data view, as the view keeps them: found by type,
// made on first use, all dropped at a login.
class View {
 public:
  explicit View(std::function<pyx::ORef<CxAccessProvider>(const char*)> make) : fMake(std::move(make)) {}
  pyx::ORef<CxAccessProvider> Get(const char* type) {
    std::lock_guard lock(aMutex);
    for (const auto& p : aProviders)
      if (p->GetContainerType() == U(type)) return p;
    aProviders.push_back(fMake(type));
    aProviders.back()->SetTimeZone(pZone);
    return aProviders.back();
  }
  void Login() {
    std::vector<pyx::ORef<CxAccessProvider>> dropped;
    {
      std::lock_guard lock(aMutex);
      dropped.swap(aProviders);
    }
  }
  void SetTimeZone(CxTimeZone* zone) {
    std::lock_guard lock(aMutex);
    pZone = zone;
    for (const auto& p : aProviders) p->SetTimeZone(zone);
  }

 private:
  std::function<pyx::ORef<CxAccessProvider>(const char*)> fMake;
  std::mutex aMutex;
  std::vector<pyx::ORef<CxAccessProvider>> aProviders;
  CxTimeZone* pZone = nullptr;
};

class ProviderStressTest : public ProviderTest {};

TEST_F(ProviderStressTest, QueriesRunWhileTheViewLogsInAgain) {
  for (int i = 0; i < 20; ++i) {
    const std::string uid = "seed" + std::to_string(i);
    StoreEvent({{"Uid", US(uid.c_str())},
                {"Title", US("Seed")},
                {"Owner", Organizer(LocalURL("owner"))},
                {"TimeZoneUid", US("UTC")},
                {"StartDate", DtTm(20260301 + i, 9000000)},
                {"EndDate", DtTm(20260301 + i, 10000000)}});
  }
  View view([this](const char* type) { return Make("owner", type); });
  view.SetTimeZone(pUTC);

  // A query of another view that lives through every login of that view.
  View other([this](const char* type) { return Make("designate", type); });
  other.SetTimeZone(pUTC);
  pyx::ORef<RecordingListener> survivor(new RecordingListener());
  std::unique_ptr<CxQuery> lasting(
      other.Get("Events")->CreateQuery(U("Client.Rights"), Window(), NameList({"Title", "StartDate"}), 0));
  ASSERT_NE(lasting, nullptr);
  lasting->SetListener(survivor.get());
  {
    CxMappedPropertyList<CxPropertySetUpdate> list;
    lasting->StartQuery(list);
  }

  constexpr int kRounds = 150;
  std::atomic<int> done{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;

  // Jobs that build, start and release queries.
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 rng(t);
      const char* const paths[] = {"Client.Rights", "Rights", "Recurring.Client.Rights", "BusyDays.Client.Rights",
                                   "Reminders.Client.Rights"};
      const CxPropertyNameList names[] = {NameList({"Title", "StartDate"}), NameList({"Title", "StartDate"}),
                                          NameList({"Title", "StartDate"}), NameList({"Date", "Titles"}),
                                          NameList({"AlarmDate", "Summary"})};
      std::deque<std::unique_ptr<CxQuery>> live;
      std::vector<pyx::ORef<RecordingListener>> listeners;
      for (int i = 0; i < kRounds; ++i) {
        const char* type = rng() % 4 == 0 ? "Tasks" : "Events";
        const size_t path = rng() % 5;
        std::unique_ptr<CxQuery> q;
        {
          pyx::ORef<CxAccessProvider> p = view.Get(type);
          q.reset(p->CreateQuery(U(paths[path]), Window(), names[path], 0));
        }
        if (!q) {
          ++failures;
          continue;
        }
        listeners.emplace_back(new RecordingListener());
        q->SetListener(listeners.back().get());
        CxMappedPropertyList<CxPropertySetUpdate> list;
        q->StartQuery(list);
        live.push_back(std::move(q));
        if (live.size() > 4) live.pop_front();
      }
      for (const auto& l : listeners)
        if (!l->Errors().empty()) ++failures;
      ++done;
    });

  // A job that writes the owner's events through the view's occurrence layer.
  threads.emplace_back([&] {
    std::mt19937 rng(7);
    for (int i = 0; i < kRounds; ++i) {
      pyx::ORef<CxAccessProvider> p = view.Get("Events");
      ICxObjectAccess* access = p->GetAccess(U("Recurring.Client.Rights"));
      const std::string uid = "e" + std::to_string(rng() % 12);
      CxContainerObject* record = pEvents->GetObject(U(uid.c_str()));
      if (!record || record->bRemoved) {
        CxPropertyValueList values = Values(*access, {{"Uid", US(uid.c_str())},
                                                      {"Title", US("New")},
                                                      {"StartDate", DtTm(20260401, 9000000)},
                                                      {"EndDate", DtTm(20260401, 10000000)}});
        access->CreateRecord(values);
      } else if (rng() % 3 == 0) {
        access->RemoveRecord(U(uid.c_str()), record);
      } else {
        // Addressed by the series uid or by the uid of its first occurrence.
        kbu::OUString target = U(uid.c_str());
        if (rng() % 2) access->GetUidOfLeadingObject(record, target);
        CxPropertyValueList values =
            Values(*access, {{"Title", US(("T" + std::to_string(i)).c_str())},
                             {"StartDate", DtTm(20260401 + rng() % 20, 9000000)},
                             {"EndDate", DtTm(20260401 + rng() % 20, 11000000)}});
        access->UpdateProperties(target, record, values, CxWriteModeNormal);
      }
    }
    ++done;
  });

  // A job that writes the owner's tasks through the view's client layer.
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      pyx::ORef<CxAccessProvider> p = view.Get("Tasks");
      ICxObjectAccess* access = p->GetAccess(U("Client.Rights"));
      const std::string uid = "t" + std::to_string(i % 10);
      CxPropertyValueList values = Values(*access, {{"Uid", US(uid.c_str())}, {"Title", US("Task")}});
      access->CreateRecord(values);
    }
    ++done;
  });

  // A job that reads every record through the view's client layer.
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      pyx::ORef<CxAccessProvider> p = view.Get("Events");
      ICxObjectAccess* access = p->GetAccess(U("Client.Rights"));
      CxObjectIterator it(*pEvents);
      while (it.HasMoreElements()) {
        CxPropertyNameList names = Names(*access, {"Title", "StartDate", "AccessMode"});
        CxPropertyValueList values;
        access->GetProperties(it.Next(), names, values);
      }
    }
    ++done;
  });

  // Logins and zone changes until the jobs are done.
  const int jobs = static_cast<int>(threads.size());
  threads.emplace_back([&] {
    while (done.load() < jobs) {
      view.Login();
      other.Login();
      std::this_thread::yield();
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; done.load() < jobs; ++i) view.SetTimeZone(i % 2 ? pPlus2 : pUTC);
  });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);

  // The lasting query followed every change through every login.
  EXPECT_TRUE(survivor->Errors().empty());
  view.Login();
  view.SetTimeZone(pUTC);
  std::unique_ptr<CxQuery> fresh(
      view.Get("Events")->CreateQuery(U("Client.Rights"), Window(), NameList({"Title", "StartDate"}), 0));
  CxMappedPropertyList<CxPropertySetUpdate> list;
  fresh->StartQuery(list);
  Result expected;
  for (const Row& row : ToRows(list)) expected[row.uid] = row.values;
  Result model = survivor->Model();
  EXPECT_EQ(Diff(expected, model), "");
  lasting.reset();
  fresh.reset();
  view.Login();
}

}  // namespace
}  // namespace providertest
