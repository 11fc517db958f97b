/*
 * Copies and joins one shared string on eight threads at once, then expects its body's reference
 * count to be back at one, with no count lost.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kbu/oustring.h"

using kbu::OUString;

TEST(OUString, SharedBodiesAcrossThreads) {
  OUString shared = OUString::fromUtf8("shared text");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        OUString c = shared;
        OUString d = c + c;
        ASSERT_EQ(d.getLength(), 2 * shared.getLength());
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared.pData()->refCount, 1);
}

