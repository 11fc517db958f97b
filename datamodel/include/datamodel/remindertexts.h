// The standard texts of e-mail reminders, which belong to the delivery layer
// (resource text 1203 and the alarm template "event_a.htm").
//
// The delivery layer implements ICxReminderTexts and installs it with
// CxSetReminderTexts; CxReminder::SetStandardSummary and
// SetStandardDescriptionAndAttachments take their texts from it. Without an
// installed object those operations change nothing.
//
// Thread safety: the object is read through an atomic pointer; its
// operations may be called from any thread (they take the main-thread lock
// themselves while they load resource texts).
#pragma once

#include "kbu/oustring.h"
#include "tools/string.h"

class ICxReminderTexts {
 public:
  virtual ~ICxReminderTexts() = default;

  // The standard title of an alarm.
  virtual kbu::OUString GetStandardSummary() = 0;
  // The default alarm template for date-times in the zone `zone` (empty: no
  // zone is written into it), as bytes in encoding 9.
  virtual String GetDefaultHTMLText(const kbu::OUString& zone) = 0;
};

// Installs `texts` (not owned); null uninstalls. Answers the one before.
ICxReminderTexts* CxSetReminderTexts(ICxReminderTexts* texts);
ICxReminderTexts* CxGetReminderTexts();
