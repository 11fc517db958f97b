#include <atomic>
#include <mutex>
#include <random>
#include <string>

#include "objectmodel/objectcontainer.h"
#include "tools/time.h"

namespace {
// The last six characters of the decimal text of `n`.
std::string LastSixDigits(uint64_t n) {
  std::string s = std::to_string(n);
  return s.size() > 6 ? s.substr(s.size() - 6) : s;
}

// A random number in the range of the C library's rand(), from a generator
// seeded once from the system's random source.
uint32_t RandomNumber() {
  static std::mutex lock;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard guard(lock);
  return std::uniform_int_distribution<uint32_t>(0, 2147483647u)(generator);
}

std::atomic<uint32_t> gUidCounter{0};
}  // namespace

kbu::OUString CxObjectContainer::CreateUID() {
  const std::string uid = LastSixDigits(Time::GetSystemTicks()) + "/" + LastSixDigits(RandomNumber()) + "/" +
                          LastSixDigits(gUidCounter.fetch_add(1, std::memory_order_relaxed));
  return kbu::OUString::createFromAscii(uid.c_str());
}
