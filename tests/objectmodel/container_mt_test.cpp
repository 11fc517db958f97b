// Record containers and the format manager shared by threads: scans beside
// writes, listeners coming and going, fresh uids, and first saves of classes.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "objectmodel/formatmanager.h"
#include "support/bytes.h"
#include "support/store.h"
#include "support/values.h"

using namespace cxtest;

namespace {

// A record with one number and one text, enough for scans to read a field while other threads
// create, update and remove records.
class MtRecord : public CxContainerObject {
  CX_OBJECT_CLASS(MtRecord, CxContainerObject)
  int32_t nValue = 0;
  kbu::OUString aText;
};

// Classes first saved from different threads at once.
template <int N>
class FirstSave : public CxObject {
  // Each N makes a separate class with its own static description, so one run offers several first
  // saves.
  CX_OBJECT_CLASS(FirstSave, CxObject)
  int32_t nValue = N;
};

class CountingListener : public ICxModifiedListener {
 public:
  void ObjectModified(CxContainerObject*, CxContainerObject*, const CxPropertyValueList&,
                      const CxPropertyValueList&) override {
    ++nCalls;
  }
  void ObjectCreated(CxContainerObject*) override { ++nCalls; }
  void ObjectRemoved(CxContainerObject*) override { ++nCalls; }
  // Atomic because the container may notify from either writer thread.
  std::atomic<int> nCalls{0};
};

// Values are given by property name, then translated against the record class before they go to a
// container.
CxPropertyValueList ValueList(int32_t v) {
  CxPropertyValueList list;
  list.AddValue(U("Value"), I32(v));
  list.AddValue(U("Text"), US("text"));
  MtRecord::StaticGetClass().TranslatePropertyValues(list);
  return list;
}

}  // namespace

CxObjectClass<MtRecord> MtRecord::aClass(kbu::OUString(u"TestMtRecord"), 0);
void MtRecord::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, MtRecord, u"Value", nValue, INT32_GetPropertyType());
  CX_ADD_PROPERTY(c, MtRecord, u"Text", aText, UString_GetPropertyType());
}

// The number becomes part of the registered name: CX_FIRST_SAVE(2) registers "TestFirstSave2",
// which the last test looks up as "TestFirstSave2:0". These specializations must come before any
// use that would instantiate the template's members.
#define CX_FIRST_SAVE(N)                                                                          \
  template <>                                                                                     \
  CxObjectClass<FirstSave<N>> FirstSave<N>::aClass(kbu::OUString(u"TestFirstSave" #N), 0);        \
  template <>                                                                                     \
  void FirstSave<N>::InitClass(CxObjectClassBase* c) {                                            \
    CX_ADD_PROPERTY(c, FirstSave<N>, u"Value", nValue, INT32_GetPropertyType());                  \
  }
CX_FIRST_SAVE(0)
CX_FIRST_SAVE(1)
CX_FIRST_SAVE(2)
CX_FIRST_SAVE(3)

TEST(ContainerThreads, ScansWritesAndListenersTogether) {
  TempStore store;
  HpfStoreFileRef file = store.Open();
  CxObjectContainer c(U("Events"), file->getRootDirectory(), MtRecord::StaticGetClass());
  // Records exist before the threads start, so early scans already have something to read.
  for (int i = 0; i < 20; ++i) {
    CxPropertyValueList v = ValueList(i);
    ASSERT_NE(c.CreateRecord(v), nullptr);
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  std::atomic<int> scans{0};
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      while (!stop) {
        std::unique_ptr<CxObjectIterator> it(c.CreateObjectIterator(CxPropertySetQuery()));
        int64_t sum = 0;
        while (it->HasMoreElements()) sum += static_cast<MtRecord*>(it->Next())->nValue;
        // All values written are zero or more, so a negative sum would mean that a scan read a
        // damaged record.
        EXPECT_GE(sum, 0);
        ++scans;
      }
    });
  threads.emplace_back([&] {
    while (!stop) {
      // The listener lives on this thread's stack for one round only. Once removal returns, the
      // container must not call it again, or it would touch a destroyed object.
      CountingListener listener;
      c.AddModifiedListener(&listener);
      std::this_thread::yield();
      c.RemoveModifiedListener(&listener);
    }
  });
  for (int w = 0; w < 2; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; i < 30; ++i) {
        CxPropertyValueList v = ValueList(100 + i);
        CxContainerObject* r = c.CreateRecord(v);
        ASSERT_NE(r, nullptr);
        CxPropertyValueList change = ValueList(200 + i + w);
        EXPECT_EQ(c.UpdateProperties(r->aUid, r, change, 1), ktlb::kOk);
        // Of 30 records per writer, those with i = 0, 3, .. 27 are removed again: 10 each, 20 in
        // total.
        if (i % 3 == 0) {
          EXPECT_EQ(c.RemoveRecord(r->aUid, r), ktlb::kOk);
        }
      }
    });
  // The writers were added last and end by themselves. The scanners and the listener thread loop
  // until stop is set, so joining one of them first would wait forever.
  threads[threads.size() - 1].join();
  threads[threads.size() - 2].join();
  stop = true;
  for (size_t i = 0; i + 2 < threads.size(); ++i) threads[i].join();
  EXPECT_GT(scans.load(), 0);
  // 20 initial and 2 * 30 new records make 80, because removed records still count until CleanUp
  // drops the 20 of them.
  EXPECT_EQ(c.Count(), 80u);
  c.CleanUp();
  EXPECT_EQ(c.Count(), 60u);
}

TEST(ContainerThreads, FreshUidsFromManyThreadsAreDistinct) {
  constexpr int kThreads = 8, kEach = 500;
  // The outer vector has its full size before any thread starts, and each thread appends only to
  // its own element, so no lock is needed.
  std::vector<std::vector<kbu::OUString>> uids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) uids[t].push_back(CxObjectContainer::CreateUID());
    });
  for (auto& th : threads) th.join();
  std::set<std::string> all;
  for (const auto& v : uids)
    for (const auto& u : v) all.insert(u.toUtf8());
  // A uid handed out twice would collapse in the set and leave fewer than 8 * 500 = 4000 entries.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(ContainerThreads, FirstSavesOfClassesFromManyThreads) {
  TempStore store;
  // The saves below are not given this manager, yet their formats must arrive in it, so it has to
  // exist before the first thread runs. DeInitialize ends its use, after the last lookup.
  auto* fm = new CxFormatManager(U(store.Path().c_str()));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      Out out;
      // Eight threads share four classes, so threads 0 and 4, for example, compete for the first
      // save of the same class while others save different ones.
      switch (t % 4) {
        case 0: FirstSave<0>().Save(out); break;
        case 1: FirstSave<1>().Save(out); break;
        case 2: FirstSave<2>().Save(out); break;
        default: FirstSave<3>().Save(out); break;
      }
      EXPECT_TRUE(out.good());
    });
  for (auto& th : threads) th.join();
  for (const char* key : {"TestFirstSave0:0", "TestFirstSave1:0", "TestFirstSave2:0", "TestFirstSave3:0"})
    EXPECT_NE(fm->GetObject(U(key)), nullptr) << key;
  EXPECT_EQ(fm->GetUnreadableCount(), 0u);
  CxFormatManager::DeInitialize();
}
