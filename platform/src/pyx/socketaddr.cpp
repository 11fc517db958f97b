/*
 * Resolves host names to sets of raw addresses through a replaceable resolver, with the system's
 * own as the default. A lookup fills a local entry that is moved into the OSocketAddr only on
 * success, so a failed one leaves the address empty. Names go out through caller-supplied buffers.
 */
#include "pyx/socketaddr.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace pyx {

namespace {

class SystemResolver final : public IHostResolver {
 public:
  bool resolve(const std::string& name, OHostEntry& out) override {
    struct addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    struct addrinfo* list = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    out = OHostEntry();
    // The canonical name is delivered in the first list entry only; without one the requested name
    // stands in.
    out.canonicalName = list->ai_canonname ? list->ai_canonname : name;
    for (const struct addrinfo* ai = list; ai; ai = ai->ai_next) {
      // Holds the address bytes in network order, 4 for IPv4 and 16 for IPv6, so the two families
      // never compare equal.
      std::string raw;
      if (ai->ai_family == AF_INET) {
        const auto* sin = reinterpret_cast<const struct sockaddr_in*>(ai->ai_addr);
        raw.assign(reinterpret_cast<const char*>(&sin->sin_addr), sizeof sin->sin_addr);
      } else if (ai->ai_family == AF_INET6) {
        const auto* sin6 = reinterpret_cast<const struct sockaddr_in6*>(ai->ai_addr);
        raw.assign(reinterpret_cast<const char*>(&sin6->sin6_addr), sizeof sin6->sin6_addr);
      } else {
        continue;
      }
      if (std::find(out.addresses.begin(), out.addresses.end(), raw) == out.addresses.end())
        out.addresses.push_back(raw);
    }
    freeaddrinfo(list);
    return !out.addresses.empty();
  }

  bool localHostname(std::string& out) override {
    // The zeroed extra byte keeps the name terminated even if gethostname truncates it.
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') return false;
    out = buf;
    return true;
  }
};

SystemResolver& systemResolver() {
  static SystemResolver r;
  return r;
}

std::atomic<IHostResolver*> g_resolver{nullptr};

// Copies all or nothing, with the terminator: "abc" fits a buffer of 4, while "abcd" fails and
// leaves an empty string.
bool copyOut(const std::string& s, char* buf, size_t size) {
  if (!buf) return false;
  if (size > 0) buf[0] = '\0';
  if (s.size() >= size) return false;
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return true;
}

}  // namespace

// Returns the previous resolver so that it can be put back; null selects the system resolver.
// Ownership stays with the caller.
IHostResolver* setHostResolver(IHostResolver* resolver) { return g_resolver.exchange(resolver); }

IHostResolver* getHostResolver() {
  IHostResolver* r = g_resolver.load();
  return r ? r : &systemResolver();
}

OSocketAddr OSocketAddr::resolveHostname(const char* name) {
  OSocketAddr a;
  if (!name || !*name) return a;
  OHostEntry e;
  if (getHostResolver()->resolve(name, e) && !e.addresses.empty()) a.entry_ = std::move(e);
  return a;
}

bool OSocketAddr::getHostname(char* buf, size_t size) const {
  if (!isValid()) {
    if (buf && size > 0) buf[0] = '\0';
    return false;
  }
  return copyOut(entry_.canonicalName, buf, size);
}

bool OSocketAddr::getLocalHostname(char* buf, size_t size) {
  std::string name;
  if (!getHostResolver()->localHostname(name)) {
    if (buf && size > 0) buf[0] = '\0';
    return false;
  }
  return copyOut(name, buf, size);
}

// Two addresses are equal when they share at least one raw address, so two empty ones are unequal.
bool operator==(const OSocketAddr& a, const OSocketAddr& b) {
  for (const std::string& x : a.entry_.addresses)
    if (std::find(b.entry_.addresses.begin(), b.entry_.addresses.end(), x) != b.entry_.addresses.end())
      return true;
  return false;
}

}  // namespace pyx
