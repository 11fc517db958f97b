/*
 * Reads texts and a member table from one shared manager on six threads. Odd threads load strings
 * while even ones open the table and read its flags and count. A read position shared between
 * threads would mix up these values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "tools/resmgr.h"
#include "tools/string.h"

// Threads that load texts and walk tables at once never see each other's
// read positions.
TEST(ResMgr, ConcurrentReaders) {
  std::unique_ptr<ResMgr> mgr(ResMgr::CreateFromText(
      "text 1 \"one\"\ntext 2 \"two\"\nmembers 3\n member \"A\" \"a\"\n member \"B\" \"b\"\nend\n"));
  ASSERT_TRUE(mgr);
  struct Walk : Resource {
    explicit Walk(ResMgr* m) : Resource(ResId(3, m)) {
      ResMgr* r = GetResManager();
      // The flags come first, then the count; each read moves this thread's position on.
      flags = r->ReadShort();
      count = r->ReadShort();
    }
    uint16_t flags, count;
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&mgr, t] {
      for (int i = 0; i < 500; ++i) {
        if (t % 2) {
          ASSERT_EQ(String(ResId(1, mgr.get())), String("one"));
          ASSERT_EQ(UniString(ResId(2, mgr.get())), UniString(u"two"));
        } else {
          Walk w(mgr.get());
          ASSERT_EQ(w.flags, 1);
          ASSERT_EQ(w.count, 2);
        }
      }
    });
  for (auto& th : threads) th.join();
}
