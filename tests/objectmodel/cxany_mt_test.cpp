// Typed values shared between threads, and the first use of classes and
// derived types from several threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "objectmodel/cxlist.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/requestvalues.h"
#include "support/values.h"

using namespace cxtest;

namespace {
// Runs one body on eight threads at once to check that copies of a shared value stay independent,
// that byte forms keep their values, and that all threads get the same class and type objects.
// Each test hands its body to RunThreads, which joins the threads before it returns, so the checks
// after it can read the results without a lock. LateClass is used by a single test, so its first
// use falls inside the threads.
constexpr int kThreads = 8;

// An ASSERT that fails inside body ends the work of that one thread; the others run on and are
// still joined.
template <class F>
void RunThreads(F&& body) {
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      body(t);
    });
  // Set after the last thread exists, so that early threads can't finish before later ones start.
  go = true;
  for (auto& th : threads) th.join();
}

class LateClass : public CxObject {
  CX_OBJECT_CLASS(LateClass, CxObject)
  kbu::OUString aName;
  CxPropertyList<LateClass> aChildren;
};
}  // namespace

CxObjectClass<LateClass> LateClass::aClass(kbu::OUString(u"TestLateClass"), 0);
void LateClass::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, LateClass, u"Name", aName, UString_GetPropertyType());
  // The list type is asked of the class that is still being set up, so StaticGetClass is entered
  // again from inside InitClass.
  CX_ADD_PROPERTY(c, LateClass, u"Children", aChildren, LateClass::StaticGetClass().GetListPropertyType());
}

TEST(CxAnyThreads, SharedBodiesAreCopiedOnWriteInEachThread) {
  const CxAny shared = US("shared text");
  RunThreads([&](int t) {
    for (int i = 0; i < 2000; ++i) {
      CxAny mine = shared;
      CxAny again = mine;
      *static_cast<kbu::OUString*>(mine.Get()) = U("thread text");
      ASSERT_EQ(As<kbu::OUString>(again), U("shared text"));
      ASSERT_EQ(As<kbu::OUString>(mine), U("thread text"));
      again = CxAny();
      int32_t n = t;
      again.Set(&n, INT32_GetPropertyType());
    }
  });
  // The threads' handles are gone by now, so a count update lost in any of the 16000 rounds would
  // show here.
  EXPECT_EQ(shared.GetShareCount(), 1);
  EXPECT_EQ(As<kbu::OUString>(shared), U("shared text"));
}

TEST(CxAnyThreads, VoidValuesAreSharedByAllThreads) {
  RunThreads([](int) {
    for (int i = 0; i < 5000; ++i) {
      CxAny a, b = a;
      ASSERT_FALSE(b.HasValue());
    }
  });
  EXPECT_FALSE(CxAny().HasValue());
}

TEST(CxAnyThreads, ByteFormsFromManyThreads) {
  RunThreads([](int t) {
    for (int i = 0; i < 300; ++i) {
      Sequence<unsigned char> bytes;
      // Values differ between threads because i stays below 300: thread 2 in round 5 writes 2005.
      const CxAny v = I32(t * 1000 + i);
      v.getContent(bytes);
      CxAny back = I32(0);
      back.setContent(bytes);
      ASSERT_EQ(back, v);
    }
  });
}

TEST(CxAnyThreads, FirstUseOfAClassAndOfDerivedTypesFromManyThreads) {
  // Sized beforehand, so that each thread writes its own slot and no vector grows.
  std::vector<CxPropertyType*> lists(kThreads), opts(kThreads);
  std::vector<unsigned short> counts(kThreads);
  RunThreads([&](int t) {
    counts[t] = LateClass::StaticGetClass().GetAccessorCount();
    lists[t] = CxPropertyType::GetPropertyType(U("[]TestLateClass"));
    opts[t] = CxPropertyType::GetPropertyType(U("?TestLateClass"));
  });
  for (int t = 0; t < kThreads; ++t) {
    // A smaller count would mean that a thread saw the class before InitClass had added both
    // properties.
    EXPECT_EQ(counts[t], 2);
    EXPECT_EQ(lists[t], lists[0]);
    EXPECT_EQ(opts[t], opts[0]);
  }
  ASSERT_NE(lists[0], nullptr);
  ASSERT_NE(opts[0], nullptr);
}

TEST(CxAnyThreads, DerivedTypesFoundByNameWhileBeingMadeAreWhole) {
  // Each thread walks down the same chain of ever deeper list names, so that
  // one thread makes a level while others find it by its name at once.
  constexpr int kLevels = 300;
  std::vector<kbu::OUString> names(kLevels);
  kbu::OUString name(u"CxDuration");
  for (int i = 0; i < kLevels; ++i) names[i] = name = kbu::OUString(u"[]") + name;
  RunThreads([&](int) {
    CxPropertyType* below = CxDuration_GetPropertyType();
    for (int i = 0; i < kLevels; ++i) {
      CxPropertyType* t = CxPropertyType::GetPropertyType(names[i]);
      ASSERT_NE(t, nullptr);
      ASSERT_EQ(t->GetKind(), CxPropertyType::KindList);
      ASSERT_EQ(static_cast<CxListTypeBase*>(t)->GetElementType(), below);
      CxAny value(t);  // sizes and makes a value through the new type
      ASSERT_EQ(static_cast<const CxList*>(value.GetValue())->Count(), 0);
      below = t;
    }
  });
}
