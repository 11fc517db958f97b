#include "obx/guid.h"

#include <cstdio>
#include <mutex>
#include <set>

kbu::OUString ObxGuid::toString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%04X%08X", static_cast<unsigned>(Data1),
                static_cast<unsigned>(Data2), static_cast<unsigned>(Data3), static_cast<unsigned>(Data4 >> 16),
                static_cast<unsigned>(Data4 & 0xFFFF), static_cast<unsigned>(Data5));
  return kbu::OUString::createFromAscii(buf);
}

namespace {

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Reads `digits` hex digits at `pos`; false on any other character.
bool readHex(const kbu::OUString& s, int32_t pos, int digits, uint64_t& out) {
  out = 0;
  for (int i = 0; i < digits; ++i) {
    int d = hexDigit(s[pos + i]);
    if (d < 0) return false;
    out = (out << 4) | static_cast<uint64_t>(d);
  }
  return true;
}

struct GuidRegistry {
  std::mutex mutex;
  std::set<ObxGuid> guids;  // node addresses are the keys; never erased
};

GuidRegistry& guidRegistry() {
  static GuidRegistry* r = new GuidRegistry;  // lives for the process
  return *r;
}

}  // namespace

bool ObxGuid::fromString(const kbu::OUString& s, ObxGuid& out) {
  // 8-4-4-4-12 hexadecimal digits.
  if (s.getLength() != 36 || s[8] != u'-' || s[13] != u'-' || s[18] != u'-' || s[23] != u'-') return false;
  uint64_t a, b, c, d, e;
  if (!readHex(s, 0, 8, a) || !readHex(s, 9, 4, b) || !readHex(s, 14, 4, c) || !readHex(s, 19, 4, d) ||
      !readHex(s, 24, 12, e))
    return false;
  out.Data1 = static_cast<uint32_t>(a);
  out.Data2 = static_cast<uint16_t>(b);
  out.Data3 = static_cast<uint16_t>(c);
  out.Data4 = static_cast<uint32_t>((d << 16) | (e >> 32));
  out.Data5 = static_cast<uint32_t>(e & 0xFFFFFFFFu);
  return true;
}

Gwd Gwd::RegisterGuid(const ObxGuid& guid) {
  GuidRegistry& r = guidRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return Gwd(&*r.guids.insert(guid).first);
}

const ObxGuid& Gwd::getGuid() const {
  static const ObxGuid kZero{};
  return guid_ ? *guid_ : kZero;
}
