// A loopback "bridge" for tests: it carries any value and any call through
// bytes using nothing but reflections, the way a remote bridge would. No code
// here knows any particular type or interface.
//
// Values travel as their type name followed by their contents; interface
// references travel as numbers in an object table shared by both ends (the
// loopback stands in for proxies). A call travels as interface name, object
// number, operation index and arguments; the answer as a status byte, then
// either the result and every InOut argument, or the raised exception.
#pragma once

#include <cstdint>
#include <vector>

#include "obx/exceptions.h"
#include "obx/sequence.h"

namespace wire {

using Bytes = std::vector<uint8_t>;

class ObjectTable {
 public:
  uint32_t put(const XInterfaceRef& object);  // 0 for empty
  XInterfaceRef get(uint32_t id) const;

 private:
  std::vector<XInterfaceRef> objects_;
};

void writeValue(Bytes& out, ObjectTable& table, const ObxAny& value);
// Throws IllegalArgumentException for bytes that do not read as a value.
ObxAny readValue(const Bytes& in, size_t& pos, ObjectTable& table);

// Marshals a call of operation `op` of `iface` on `target`, runs it on the
// "server" end from the bytes alone, and unmarshals the answer: InOut
// arguments are written back into `args`; an exception raised by the
// operation is thrown again here as a copy.
ObxAny call(ObjectTable& table, Reflection* iface, const XInterfaceRef& target, int32_t op, Sequence<ObxAny>& args);

// The server end: reads a request, invokes, writes the answer.
Bytes serve(ObjectTable& table, const Bytes& request);

}  // namespace wire
