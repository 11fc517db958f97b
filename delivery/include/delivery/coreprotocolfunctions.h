// CxCoreProtocolFunctions: building, splitting and comparing calendar URLs,
// ".schedule://" user "@" host ":" port "/".
//
// A calendar URL names one user (a resource's login name) on one calendar
// server; the port is empty for a server without one. The platform's URL
// object (tools/urlobj.h) does the URL syntax, so reserved characters of the
// user part are escaped the way it escapes them. Texts pass to and from the
// platform's byte strings in encoding 9.
//
// Only a text whose scheme is ".schedule" is a calendar URL: another scheme
// that merely contains that word ("http://x/.schedule") is none.
//
// Thread safety: stateless; every function may be called from any thread.
// CalendarURLEqual resolves host names through the process-wide resolver
// (pyx/socketaddr.h) and may block as long as a lookup does.
#pragma once

#include "kbu/oustring.h"

class CxCoreProtocolFunctions {
 public:
  CxCoreProtocolFunctions() = delete;

  // The URL of `user` on `host`:`port`. The port text is read as a decimal
  // number from its start; a text without a leading number, 0, or a number
  // outside 1..65535 leaves ":" and the port out. `path` is not used.
  static kbu::OUString CreateCalendarURL(const kbu::OUString& host, const kbu::OUString& port,
                                         const kbu::OUString& user, const kbu::OUString& path);

  // False (outputs unchanged) when `url` is no ".schedule" URL. Otherwise
  // true with the host, the port as decimal text (empty for none or 0), the
  // user and the path without its leading "/"; a text that the URL object
  // cannot split gives empty parts.
  static bool ParseCalendarURL(const kbu::OUString& url, kbu::OUString& host, kbu::OUString& port,
                               kbu::OUString& user, kbu::OUString& path);

  // Whether both name the same user on the same server: when either is no
  // calendar URL, whether the texts are equal; else equal ports, users and
  // paths, and then, with a port, host names that resolve to a common
  // address (a name that does not resolve matches nothing), without a port
  // equal texts.
  static bool CalendarURLEqual(const kbu::OUString& a, const kbu::OUString& b);
};
