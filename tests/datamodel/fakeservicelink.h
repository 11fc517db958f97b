// A calendar-service link double: a table of local resources by uid.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "datamodel/calendarservicelink.h"

namespace caltest {

// Installs itself as the calendar service link while it lives and answers lookups from a table the
// test fills, counting each call, found or not. Destruction puts the previous link back, so nested
// doubles must go in reverse order of creation.
class FakeServiceLink : public ICxCalendarServiceLink {
 public:
  struct Resource {
    std::string url, name;
  };
  std::map<std::string, Resource> resources;
  int urlCalls = 0, nameCalls = 0;

  FakeServiceLink() { previous_ = CxSetCalendarServiceLink(this); }
  ~FakeServiceLink() override { CxSetCalendarServiceLink(previous_); }
  FakeServiceLink(const FakeServiceLink&) = delete;
  FakeServiceLink& operator=(const FakeServiceLink&) = delete;

  std::optional<kbu::OUString> LocalOwnerUidToCalendarURL(const kbu::OUString& uid) override {
    ++urlCalls;
    auto it = resources.find(uid.toUtf8());
    // An unknown uid gives no value at all, unlike a known resource whose url is empty.
    if (it == resources.end()) return std::nullopt;
    return kbu::OUString::fromUtf8(it->second.url);
  }
  std::optional<kbu::OUString> GetResourceName(const kbu::OUString& uid) override {
    ++nameCalls;
    auto it = resources.find(uid.toUtf8());
    if (it == resources.end()) return std::nullopt;
    return kbu::OUString::fromUtf8(it->second.name);
  }

 private:
  ICxCalendarServiceLink* previous_;
};

}  // namespace caltest
