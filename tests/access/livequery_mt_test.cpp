// Live queries beside concurrent writers: several threads create, change,
// remove and revive records while queries are opened, scanned and cancelled;
// afterwards each query's result, as its listener built it from the initial
// list and every change list, must equal a fresh query's result.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../objectmodel/support/store.h"
#include "access/simplequery.h"
#include "objectmodel/conditions.h"
#include "objectmodel/objectcontainer.h"
#include "pyx/jobcancel.h"
#include "support/records.h"

using namespace cxtest;

namespace {

using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;

// Covers each property that RandomValues sets, so every random change touches a column that the
// queries deliver.
const std::initializer_list<const char*> kOutputNames = {"Title", "Priority", "StartDate", "LastModified"};

// The limits lie inside the ranges of RandomValues (priority 0 to 100, titles "t0" to "t999", all
// months of 2026), so random changes carry records into and out of the results. The shape without
// conditions has no such limit.
std::vector<CxPropertySetQuery> QueryShapes() {
  // Negated "greater than 30", that is 30 or less.
  const CxQueryTerm lowPriority =
      Call("condition", {Field("Priority"), Const(I32(CxOpNegate | CxOpGreater)), Const(I32(30))});
  return {
      Query(CxQueryAllMode, {Condition("Priority", CxOpGreater, I32(50))}),
      Query(0, {Condition("Priority", CxOpGreater, I32(90)), Condition("Title", CxOpContains, US("7"))}),
      Query(CxQueryAllMode, {Condition("StartDate", CxOpGreaterEqual, Dt(20260601))}, lowPriority),
      Query(CxQueryAllMode, {}),
      Query(CxQueryAllMode, {Condition("Title", CxOpContains, US("1")), Condition("Priority", CxOpNegate | CxOpGreaterEqual, I32(60))}),
  };
}

// The uids the writers share: live ones and removed ones.
class UidPool {
 public:
  void AddLive(const kbu::OUString& uid) {
    std::lock_guard<std::mutex> lock(aMutex);
    aLive.push_back(uid);
  }
  // Takes a random uid out of the live (or removed) set; false when empty.
  bool Take(std::mt19937& rng, bool removed, kbu::OUString& uid) {
    // Whoever takes a uid has that record alone until Put gives it back, so no two writers ever
    // change, remove or revive the same record at once.
    std::lock_guard<std::mutex> lock(aMutex);
    std::vector<kbu::OUString>& from = removed ? aRemoved : aLive;
    if (from.empty()) return false;
    const size_t i = std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng);
    uid = from[i];
    // The last entry fills the gap, which avoids shifting the rest. Order is lost, but the pick is
    // random anyway.
    from[i] = from.back();
    from.pop_back();
    return true;
  }
  // Call it only after the container has finished with the record; until then no other writer may
  // find the uid.
  void Put(const kbu::OUString& uid, bool removed) {
    std::lock_guard<std::mutex> lock(aMutex);
    (removed ? aRemoved : aLive).push_back(uid);
  }

 private:
  std::mutex aMutex;
  std::vector<kbu::OUString> aLive, aRemoved;
};

// With all set, each property gets a value; otherwise each has an even chance. The date is added
// when nothing else was, so the list is never empty.
CxPropertyValueList RandomValues(std::mt19937& rng, bool all) {
  std::uniform_int_distribution<int> coin(0, 1);
  CxPropertyValueList values;
  if (all || coin(rng))
    values.AddValue(U("Title"), US(("t" + std::to_string(std::uniform_int_distribution<int>(0, 999)(rng))).c_str()));
  if (all || coin(rng)) values.AddValue(U("Priority"), I32(std::uniform_int_distribution<int>(0, 100)(rng)));
  if (all || coin(rng) || !values.Count()) {
    const uint32_t month = std::uniform_int_distribution<uint32_t>(1, 12)(rng);
    // The first of the month: month 7 gives 20260000 + 700 + 1 = 20260701.
    values.AddValue(U("StartDate"), DtTm(20260000 + month * 100 + 1, 8000000));
  }
  TestEvent::StaticGetClass().TranslatePropertyValues(values);
  return values;
}

class LiveQueryOracle : public ::testing::Test {
 protected:
  // The order of these members matters: the file is opened from the store and the container is
  // built on the file, and destruction runs the other way.
  TempStore aStore;
  HpfStoreFileRef xFile = aStore.Open();
  CxObjectContainer aContainer{U("Events"), xFile->getRootDirectory(), TestEvent::StaticGetClass()};
  UidPool aPool;

  void Write(unsigned seed, int operations) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int i = 0; i < operations; ++i) {
      // Roughly 45% changes, 20% removals, 15% revivals and 20% creations. When the pool asked is
      // empty, Take fails and the later branches are tried, ending in a creation, so each pass
      // does something.
      const int op = pick(rng);
      kbu::OUString uid;
      if (op < 45 && aPool.Take(rng, false, uid)) {  // change
        CxPropertyValueList values = RandomValues(rng, false);
        CxContainerObject* record = aContainer.GetObject(uid);
        EXPECT_EQ(aContainer.UpdateProperties(uid, record, values, 1), ktlb::kOk);
        aPool.Put(uid, false);
      } else if (op < 65 && aPool.Take(rng, false, uid)) {  // remove
        EXPECT_EQ(aContainer.RemoveRecord(uid, aContainer.GetObject(uid)), ktlb::kOk);
        aPool.Put(uid, true);
      } else if (op < 80 && aPool.Take(rng, true, uid)) {  // revive
        CxPropertyValueList values = RandomValues(rng, false);
        values.AddValue(U("Uid"), CxAny(&uid, UString_GetPropertyType()));
        // The uid was added after RandomValues had translated the list, so it has to be translated
        // again.
        TestEvent::StaticGetClass().TranslatePropertyValues(values);
        // Creating under the uid of a removed record must bring back the same object, not make a
        // second one.
        EXPECT_EQ(aContainer.CreateRecord(values), aContainer.GetObject(uid));
        aPool.Put(uid, false);
      } else {  // create
        CxPropertyValueList values = RandomValues(rng, true);
        CxContainerObject* record = aContainer.CreateRecord(values);
        ASSERT_NE(record, nullptr);
        aPool.AddLive(record->aUid);
      }
    }
  }

  // The reference result: a new query without a listener, read from its initial list alone. It is
  // called after the writers have ended, so nothing changes during its scan.
  Result Fresh(const CxPropertySetQuery& shape) {
    CxSimpleQuery query(&aContainer, EventNames(kOutputNames), shape);
    ChangeList list;
    query.StartQuery(list);
    Result result;
    for (const Row& row : ToRows(list)) result[row.uid] = row.values;
    return result;
  }
};

struct OpenQuery {
  std::unique_ptr<CxSimpleQuery> query;
  pyx::ORef<RecordingListener> listener;
  size_t shape = 0;
  bool cancelable = false;
};

TEST_F(LiveQueryOracle, InitialResultPlusChangeListsEqualsAFreshQuery) {
  for (int i = 0; i < 150; ++i) {
    std::mt19937 rng(1000 + i);
    CxPropertyValueList values = RandomValues(rng, true);
    aPool.AddLive(aContainer.CreateRecord(values)->aUid);
  }
  const std::vector<CxPropertySetQuery> shapes = QueryShapes();
  std::vector<OpenQuery> queries;
  std::mutex queriesMutex;
  // The listener is set before the scan starts, so changes made meanwhile are not lost. The list
  // filled here is not looked at; the final check uses only what the listener recorded.
  auto open = [&](size_t shape, bool cancelable, std::atomic<bool>* cancel) {
    OpenQuery q;
    q.shape = shape;
    q.cancelable = cancelable;
    // Held by pointer so that its address stays the same when the vector moves its entries.
    q.query = std::make_unique<CxSimpleQuery>(&aContainer, EventNames(kOutputNames), shapes[shape]);
    q.listener = new RecordingListener;
    q.query->SetListener(q.listener.get());
    ChangeList list;
    if (cancel) {
      pyx::OJobCancelScope scope(*cancel);
      q.query->StartQuery(list);
    } else {
      q.query->StartQuery(list);
    }
    // Two threads open queries at the same time, so the shared vector needs the lock. The scan
    // itself runs outside it.
    std::lock_guard<std::mutex> lock(queriesMutex);
    queries.push_back(std::move(q));
  };
  // One query of each shape is opened before the writers start, so each shape has to follow every
  // write.
  for (size_t s = 0; s < shapes.size(); ++s) open(s, false, nullptr);

  constexpr int kWriters = 4, kOperations = 150;
  std::vector<std::thread> threads;
  std::atomic<int> writersDone{0};
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      Write(77 + w, kOperations);
      ++writersDone;
    });
  // Queries opened while the writers run; some are cancelled from another
  // thread at some point of their scan.
  threads.emplace_back([&] {
    for (size_t i = 0; writersDone < kWriters && i < 40; ++i) {
      open(i % shapes.size(), false, nullptr);
      std::this_thread::yield();
    }
  });
  threads.emplace_back([&] {
    std::mt19937 rng(5);
    for (int i = 0; writersDone < kWriters && i < 50; ++i) {
      std::atomic<bool> cancel{false};
      std::thread canceller([&] {
        // The delay varies so that the flag may be set before, during or after the scan.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300)(rng)));
        cancel = true;
      });
      open(i % shapes.size(), true, &cancel);
      // The thread uses the flag and the generator of this loop, so it must end before the flag
      // goes out of scope and the next pass draws a number.
      canceller.join();
    }
  });
  for (std::thread& t : threads) t.join();

  // Makes sure that at least one query was opened beside the writers.
  ASSERT_GT(queries.size(), shapes.size());
  size_t canceled = 0;
  for (const OpenQuery& q : queries) {
    SCOPED_TRACE(q.shape);
    // GoogleTest evaluates the message only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(q.listener->Errors().empty()) << q.listener->Errors().front();
    // A cancelable query whose scan finished before the flag took effect has lists and is compared
    // like the others.
    if (q.cancelable && q.listener->Lists().empty()) {
      ++canceled;  // a cancelled scan delivered nothing, and nothing since
      continue;
    }
    ASSERT_TRUE(q.listener->SawEndOfResult());
    EXPECT_EQ(Diff(Fresh(shapes[q.shape]), q.listener->Model()), "");
  }
  // Only recorded, as both numbers depend on timing.
  RecordProperty("queries", static_cast<int>(queries.size()));
  RecordProperty("canceled", static_cast<int>(canceled));
}

}  // namespace
