/*
 * Passes the making, parsing and comparing of calendar URLs to one process-wide handler; without
 * one, creating gives an empty string, parsing fails and equality is plain string comparison.
 */
#include "datamodel/calendarurls.h"

#include <atomic>

namespace {

std::atomic<ICxCalendarURLs*> g_urls{nullptr};

}  // namespace

// The handler that was set before comes back to the caller, so it can be restored later; nothing
// here deletes it.
ICxCalendarURLs* CxSetCalendarURLs(ICxCalendarURLs* urls) { return g_urls.exchange(urls); }

ICxCalendarURLs* CxGetCalendarURLs() { return g_urls.load(); }

kbu::OUString CxCalendarURLs::Create(const kbu::OUString& host, const kbu::OUString& port,
                                     const kbu::OUString& user, const kbu::OUString& path) {
  ICxCalendarURLs* urls = CxGetCalendarURLs();
  return urls ? urls->CreateCalendarURL(host, port, user, path) : kbu::OUString();
}

bool CxCalendarURLs::Parse(const kbu::OUString& url, kbu::OUString& host, kbu::OUString& port,
                           kbu::OUString& user, kbu::OUString& path) {
  ICxCalendarURLs* urls = CxGetCalendarURLs();
  return urls && urls->ParseCalendarURL(url, host, port, user, path);
}

bool CxCalendarURLs::Equal(const kbu::OUString& a, const kbu::OUString& b) {
  ICxCalendarURLs* urls = CxGetCalendarURLs();
  return urls ? urls->CalendarURLEqual(a, b) : a.equals(b);
}
