// Host names and their addresses.
//
// pyx::OSocketAddr is the result of resolving a host name: the host's
// addresses (IPv4 and IPv6, without ports) and its canonical name, or none.
// Two addresses are equal when both are resolved and share at least one
// address, so two names of one machine compare equal; an unresolved address
// equals nothing, not even another unresolved one.
//
// Name lookups go through a process-wide resolver (pyx::IHostResolver). The
// default asks the operating system (getaddrinfo, gethostname) and may block
// for as long as the system's resolver does. Tests install a double with
// setHostResolver, so they never touch the network.
//
// Thread safety: OSocketAddr is a plain value. The resolver functions may be
// called from any thread; setHostResolver is meant for start-up and tests and
// must not race with lookups that use the previous resolver's object.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pyx {

// What a lookup of one name found.
struct OHostEntry {
  std::string canonicalName;
  // Raw addresses in network byte order: 4 bytes (IPv4) or 16 bytes (IPv6).
  std::vector<std::string> addresses;
};

class IHostResolver {
 public:
  virtual ~IHostResolver() = default;
  // Fills `out` and answers true when `name` resolves to at least one address.
  virtual bool resolve(const std::string& name, OHostEntry& out) = 0;
  // This machine's host name; false when the system cannot tell it.
  virtual bool localHostname(std::string& out) = 0;
};

// Installs `resolver` (not owned; it must outlive its use) for the whole
// process; null restores the operating system's resolver. Answers the one
// installed before.
IHostResolver* setHostResolver(IHostResolver* resolver);
IHostResolver* getHostResolver();

class OSocketAddr {
 public:
  OSocketAddr() = default;  // none

  // The address of `name` (a host name or a numeric address); none when it
  // does not resolve or is empty.
  static OSocketAddr resolveHostname(const char* name);

  bool isValid() const { return !entry_.addresses.empty(); }

  // Copies the canonical name of the resolved host into `buf` (`size` bytes,
  // zero-terminated) and answers true; false, with buf empty when size > 0,
  // when there is no address or the name does not fit.
  bool getHostname(char* buf, size_t size) const;

  // Copies this machine's host name into `buf` as getHostname does.
  static bool getLocalHostname(char* buf, size_t size);

  const OHostEntry& entry() const { return entry_; }

  friend bool operator==(const OSocketAddr& a, const OSocketAddr& b);

 private:
  OHostEntry entry_;
};

}  // namespace pyx
