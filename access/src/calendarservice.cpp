/*
 * Builds calendar URLs for logins on this server and decides whether two URLs name the same
 * calendar, going from local owners to URL parts to canonical host names.
 */
#include "access/calendarservice.h"

#include "datamodel/calendarurls.h"

kbu::OUString CxLocalCalendarURL(ICxCalendarService& service, const kbu::OUString& login) {
  return CxCalendarURLs::Create(service.GetHostName(), service.GetPort(), login, kbu::OUString());
}

bool CxSameCalendarURL(ICxCalendarService& service, const kbu::OUString& a, const kbu::OUString& b) {
  kbu::OUString hostA, portA, userA, pathA, hostB, portB, userB, pathB;
  if (!CxCalendarURLs::Parse(a, hostA, portA, userA, pathA) || !CxCalendarURLs::Parse(b, hostB, portB, userB, pathB))
    return a == b;
  // Two users of this server compare by the resources they name.
  kbu::OUString localA, localB;
  if (service.CalendarURLToLocalOwnerUid(a, localA) && service.CalendarURLToLocalOwnerUid(b, localB))
    return localA == localB;
  if (portA != portB || userA != userB || pathA != pathB) return false;
  // Both ports are empty here, as they were found equal above; such URLs must match exactly.
  if (portA.isEmpty()) return a == b;
  if (hostA.equalsIgnoreCase(hostB)) return true;
  kbu::OUString canonicalA, canonicalB;
  // If either host name can't be resolved, the URLs count as different.
  return service.GetCanonicalHostName(hostA, canonicalA) && service.GetCanonicalHostName(hostB, canonicalB) &&
         canonicalA.equalsIgnoreCase(canonicalB);
}
