#include "delivery/coreprotocolfunctions.h"

#include "pyx/socketaddr.h"
#include "tools/string.h"
#include "tools/urlobj.h"

namespace {

constexpr kbu_TextEncoding kEncoding = KBU_TEXTENCODING_SYSTEM;

const char kScheme[] = ".schedule";

String ToBytes(const kbu::OUString& s) { return OUStringToString(s, kEncoding); }

kbu::OUString FromBytes(const String& s) { return StringToOUString(s, kEncoding); }

bool IsCalendarURL(const kbu::OUString& url) {
  return url.startsWith(kbu::OUString::createFromAscii(".schedule:"));
}

}  // namespace

kbu::OUString CxCoreProtocolFunctions::CreateCalendarURL(const kbu::OUString& host, const kbu::OUString& port,
                                                         const kbu::OUString& user, const kbu::OUString&) {
  INetURLObject url(String(kScheme) + "://test/");
  // A number that does not fit a port would name another port once cut to
  // 16 bits; such a port is left out like one that is no number.
  const int32_t number = ToBytes(port).ToInt32();
  url.SetHost(ToBytes(host));
  url.SetPort(number > 0 && number <= 65535 ? static_cast<uint32_t>(number) : 0);
  url.SetUser(ToBytes(user));
  return FromBytes(url.GetMainURL());
}

bool CxCoreProtocolFunctions::ParseCalendarURL(const kbu::OUString& url, kbu::OUString& host,
                                               kbu::OUString& port, kbu::OUString& user, kbu::OUString& path) {
  if (!IsCalendarURL(url)) return false;
  // An object that could not split the text answers empty parts.
  const INetURLObject object(ToBytes(url));
  host = FromBytes(object.GetHost());
  port = object.GetPort() == 0 ? kbu::OUString() : FromBytes(String::CreateFromInt32(object.GetPort()));
  user = FromBytes(object.GetUser());
  String urlPath = object.GetURLPath();
  if (urlPath.GetChar(0) == '/') urlPath.Erase(0, 1);
  path = FromBytes(urlPath);
  return true;
}

bool CxCoreProtocolFunctions::CalendarURLEqual(const kbu::OUString& a, const kbu::OUString& b) {
  kbu::OUString hostA, portA, userA, pathA, hostB, portB, userB, pathB;
  if (!ParseCalendarURL(b, hostB, portB, userB, pathB) || !ParseCalendarURL(a, hostA, portA, userA, pathA))
    return a.equals(b);
  if (!portA.equals(portB) || !userA.equals(userB) || !pathA.equals(pathB)) return false;
  if (portA.isEmpty()) return a.equals(b);
  return pyx::OSocketAddr::resolveHostname(ToBytes(hostA).GetBuffer()) ==
         pyx::OSocketAddr::resolveHostname(ToBytes(hostB).GetBuffer());
}
