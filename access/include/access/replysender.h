// ICxReplySender: the origin of a send protocol's session, against which the
// access chain checks the participants' replies that the session delivers.
//
// A reply (a container update of kind 6, applied with write mode 2) may set
// only the "State" and "Notes" of the participant it names, and only when
// that participant is the one the session speaks for: for server-to-server
// delivery, a user of the peer server that the session authenticated. The
// session layer, which knows how the session was authenticated, implements
// this interface and hands it to the schedule-item restrictors of that
// session; every other session has none, and its replies are dropped.
//
// Thread safety: IsReplySender may be called from any thread.
#pragma once

#include "kbu/oustring.h"

class ICxReplySender {
 public:
  virtual ~ICxReplySender() = default;

  // Whether the participant whose "ResourceUid" is `participantUrl` is the
  // sender on whose behalf this session delivers replies. Must not block on
  // a host-name lookup.
  virtual bool IsReplySender(const kbu::OUString& participantUrl) = 0;
};
