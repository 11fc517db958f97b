// Calendar URLs (".schedule://" user "@" host ":" port "/") as the data model
// and the layers above it see them.
//
// The code that builds, splits and compares calendar URLs belongs to the
// delivery layer, which is built on top of this one. It implements
// ICxCalendarURLs and installs it with CxSetCalendarURLs at start-up (the host
// and the delivery tests call the delivery layer's install function); lower
// layers reach it through the forwarding functions in CxCalendarURLs, or test
// with a double of their own.
//
// Failure: with no implementation installed the forwarding functions answer
// what an unusable URL gives: Create the empty text, Parse false, Equal the
// plain text comparison. Nothing throws.
//
// Thread safety: the installed object is read through an atomic pointer; its
// operations must be callable from any thread. CxSetCalendarURLs is meant for
// start-up and tests; an object must outlive every call that may still use it.
#pragma once

#include "kbu/oustring.h"

class ICxCalendarURLs {
 public:
  virtual ~ICxCalendarURLs() = default;

  // The calendar URL of `user` on the server `host`:`port`; `path` does not
  // enter the URL. A port that is no number leaves the port out.
  virtual kbu::OUString CreateCalendarURL(const kbu::OUString& host, const kbu::OUString& port,
                                          const kbu::OUString& user, const kbu::OUString& path) = 0;

  // Splits a calendar URL. False when `url` is no calendar URL (the outputs
  // are then unchanged); a port 0 or none comes back empty.
  virtual bool ParseCalendarURL(const kbu::OUString& url, kbu::OUString& host, kbu::OUString& port,
                                kbu::OUString& user, kbu::OUString& path) = 0;

  // Whether both URLs name the same user on the same server.
  virtual bool CalendarURLEqual(const kbu::OUString& a, const kbu::OUString& b) = 0;
};

// Installs `urls` (not owned) for the whole process; null uninstalls.
// Answers the object installed before.
ICxCalendarURLs* CxSetCalendarURLs(ICxCalendarURLs* urls);
ICxCalendarURLs* CxGetCalendarURLs();

// Forwarders to the installed object, with the answers above when none is.
struct CxCalendarURLs {
  static kbu::OUString Create(const kbu::OUString& host, const kbu::OUString& port, const kbu::OUString& user,
                              const kbu::OUString& path = kbu::OUString());
  static bool Parse(const kbu::OUString& url, kbu::OUString& host, kbu::OUString& port, kbu::OUString& user,
                    kbu::OUString& path);
  static bool Equal(const kbu::OUString& a, const kbu::OUString& b);
};
