// CxHostNameCache: canonical host names answered from memory, with the
// lookups deferred to a caller that may block.
//
// Participant calendar URLs written by clients carry host names of the
// client's choosing; a write job must never wait for their lookup. Lookup
// answers from what earlier lookups found and queues a name it does not know
// yet; ResolvePending, called outside write jobs (by a job or thread of the
// calendar service's own), looks the queued names up through the
// process-wide resolver (pyx/socketaddr.h) and keeps the answers. Names are
// compared ignoring ASCII case.
//
// Bounds: at most `capacity` names are kept (answers and queued names
// together); once full, unknown names are answered false and not queued,
// until Clear. A name that does not resolve is kept as unresolvable, so it
// is not looked up again.
//
// Thread safety: every operation may be called from any thread; one mutex
// guards the table, and ResolvePending does not hold it during a lookup.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kbu/oustring.h"

class CxHostNameCache {
 public:
  explicit CxHostNameCache(size_t capacity = 1024) : nCapacity(capacity) {}
  CxHostNameCache(const CxHostNameCache&) = delete;
  CxHostNameCache& operator=(const CxHostNameCache&) = delete;

  // True with the canonical name of `host` when an earlier lookup resolved
  // it; false when it did not resolve, or when it was not looked up yet (the
  // name is then queued, space permitting). Never blocks on a lookup.
  bool Lookup(const kbu::OUString& host, kbu::OUString& canonical);
  // Looks up every queued name and keeps the answers; blocks as long as the
  // lookups do. Answers the number of names looked up.
  size_t ResolvePending();
  // Forgets every answer and queued name.
  void Clear();
  // The number of names waiting for ResolvePending.
  size_t PendingCount() const;

 private:
  enum class State { Pending, Resolved, Unresolvable };
  struct Entry {
    State eState = State::Pending;
    kbu::OUString aCanonical;
  };

  static std::string Key(const kbu::OUString& host);

  mutable std::mutex aMutex;
  std::unordered_map<std::string, Entry> aEntries;  // by lower-case name
  std::vector<std::string> aPending;                // keys of the queued names, in order
  size_t nCapacity;
};
