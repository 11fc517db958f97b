// Conversions in several threads at once: parsing, writing, building and
// cleaning trees that share interned names, with the process-wide handlers
// registered.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "vobject/parser.h"
#include "vobject/vobject.h"
#include "vobject/writer.h"

namespace {

// The handlers run on whichever thread is parsing, so both counters are atomic; relaxed order is
// enough because they are read after the workers have been joined.
std::atomic<long> progress_calls{0};
void CountProgress(unsigned long, unsigned long) { progress_calls.fetch_add(1, std::memory_order_relaxed); }

std::atomic<long> error_calls{0};
void CountError(const char*) { error_calls.fetch_add(1, std::memory_order_relaxed); }

// Thread and round go into the values, so a mixed-up value shows, while names such as UID and TEL
// are common to the threads and X-THREAD-3 belongs to thread 3 alone. One line, starting with a
// digit, is bad on purpose.
std::string Text(int thread, int round) {
  std::string t = std::to_string(thread) + "-" + std::to_string(round);
  return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
         "UID:uid-" + t + "\r\n"
         "SUMMARY;ENCODING=QUOTED-PRINTABLE:Meeting =E2=80=93 " + t + "=0D=0Asecond line\r\n"
         "ATTENDEE;ROLE=OWNER;X-KEY=K" + t + ":MAILTO:a" + t + "@example.org\r\n"
         "X-THREAD-" + std::to_string(thread) + ":private name\r\n"
         "DALARM:20240101T090000Z;;;Wake " + t + "\r\n"
         "1 a bad line\r\n"
         "END:VEVENT\r\nEND:VCALENDAR\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;John " + t + "\r\n"
         "item1.TEL;WORK:+1 " + t + "\r\n"
         "PHOTO;ENCODING=BASE64:\r\n    AAECAwQFBgcICQoLDA0ODw==\r\n\r\n"
         "END:VCARD\r\n";
}

// Given a null buffer, the writer returns one of its own, which the caller has to free.
std::string WriteAll(VObject* list) {
  unsigned long len = 0;
  char* out = writeMemVObjects(nullptr, &len, list);
  std::string s = out ? std::string(out, len) : "<failed>";
  free(out);
  return s;
}

TEST(VObjectThreads, ConcurrentConversions) {
  registerMimeProgressHandler(CountProgress);
  registerMimeErrorHandler(CountError);
  constexpr int kThreads = 8, kRounds = 150;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      for (int r = 0; r < kRounds; ++r) {
        std::string text = Text(t, r);
        VObject* first = Parse_MIME(text.data(), text.size());
        // fieldedProp belongs to this thread, whatever the others look up.
        lookupProp(t % 2 ? "N" : "ADR");
        // Odd threads expect the first field of N, even ones that of ADR. The check comes after a
        // write and a parse that both handle an N property, so those must leave fieldedProp alone
        // too.
        const char* expected = t % 2 ? "F" : "BOX";
        std::string once = WriteAll(first);
        VObject* second = Parse_MIME(once.data(), once.size());
        std::string twice = WriteAll(second);
        // Two failed writes would both give "<failed>" and compare equal; the search for this
        // round's own text, such as "Wake 3-17", catches that.
        if (!first || once != twice || once.find("Wake " + std::to_string(t) + "-" + std::to_string(r)) ==
                                           std::string::npos)
          failures++;
        if (!fieldedProp || std::string(fieldedProp[0]) != expected) failures++;
        unUseStr(t % 2 ? "N" : "ADR");
        // Build and clean a tree by hand with names every thread uses.
        VObject* card = newVObject("VCARD");
        setVObjectStringZValue(addGroup(card, "home.TEL"), "1");
        addPropValue(card, "X-SHARED-NAME", "v");
        cleanVObject(card);
        cleanVObjects(first);
        cleanVObjects(second);
      }
    });
  }
  for (auto& th : threads) th.join();
  registerMimeProgressHandler(nullptr);
  registerMimeErrorHandler(nullptr);
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(progress_calls.load(), 0);
  // Comes to 8 * 150 = 1200; the written text no longer holds the bad line, so the second parse
  // adds nothing.
  EXPECT_EQ(error_calls.load(), kThreads * kRounds);  // the one bad line of each first parse
}

}  // namespace
