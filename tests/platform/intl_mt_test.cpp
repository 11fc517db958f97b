/*
 * Six threads compare and upper-case strings through one International object, so unsynchronised
 * state inside it could show up as wrong results. Each thread builds its own strings, which leaves
 * the locale object as what they share.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/application.h"
#include "tools/intl.h"

// Core worker threads share the process-wide locale object.
TEST(International, SharedBetweenThreads) {
  const International& intl = Application::GetAppInternational();
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&intl] {
      String a("Meeting \xC3\xA4"), b("meeting \xC3\x84");
      for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(intl.Compare(a, b, INTN_COMPARE_IGNORECASE), COMPARE_EQUAL);
        ASSERT_EQ(intl.Compare(a, b, 0), COMPARE_GREATER);
        ASSERT_EQ(intl.ToUpper(a), String("MEETING \xC3\x84"));
      }
    });
  for (auto& th : threads) th.join();
}
