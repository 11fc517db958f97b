/*
 * Answers host name lookups from memory without waiting for the resolver. Lookup queues a name it
 * has not met, ResolvePending later resolves the queue and stores the results, and a further
 * Lookup then finds them. One mutex guards both the entries and the queue.
 */
#include "access/hostnamecache.h"

#include "pyx/socketaddr.h"
#include "tools/string.h"

std::string CxHostNameCache::Key(const kbu::OUString& host) {
  std::string key = host.toUtf8();
  // Only ASCII letters are folded, so the bytes of multi-byte UTF-8 characters stay intact.
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

bool CxHostNameCache::Lookup(const kbu::OUString& host, kbu::OUString& canonical) {
  if (host.isEmpty()) return false;
  const std::string key = Key(host);
  std::lock_guard lock(aMutex);
  auto it = aEntries.find(key);
  if (it == aEntries.end()) {
    // The entry made here keeps later lookups from queueing the name twice. When the cache is full
    // the name is neither stored nor queued.
    if (aEntries.size() < nCapacity) {
      aEntries.emplace(key, Entry{});
      aPending.push_back(key);
    }
    return false;
  }
  // A name that failed to resolve stays a miss and is not queued again until Clear.
  if (it->second.eState != State::Resolved) return false;
  canonical = it->second.aCanonical;
  return true;
}

size_t CxHostNameCache::ResolvePending() {
  std::vector<std::string> names;
  {
    std::lock_guard lock(aMutex);
    // Emptying the queue by swap lets the slow resolver calls below run without the lock.
    names.swap(aPending);
  }
  for (const std::string& name : names) {
    // Names pass to the resolver in the system's byte encoding.
    const String bytes = OUStringToString(kbu::OUString::fromUtf8(name), KBU_TEXTENCODING_SYSTEM);
    const pyx::OSocketAddr address = pyx::OSocketAddr::resolveHostname(bytes.GetBuffer());
    char buffer[1024];
    const bool resolved = address.isValid() && address.getHostname(buffer, sizeof buffer);
    std::lock_guard lock(aMutex);
    auto it = aEntries.find(name);
    if (it == aEntries.end()) continue;  // cleared meanwhile
    it->second.eState = resolved ? State::Resolved : State::Unresolvable;
    if (resolved) it->second.aCanonical = StringToOUString(String(buffer), KBU_TEXTENCODING_SYSTEM);
  }
  return names.size();
}

void CxHostNameCache::Clear() {
  std::lock_guard lock(aMutex);
  aEntries.clear();
  aPending.clear();
}

size_t CxHostNameCache::PendingCount() const {
  std::lock_guard lock(aMutex);
  return aPending.size();
}
