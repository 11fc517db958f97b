// The process-wide links to the layers above the data model.

#include <atomic>

#include "datamodel/calendarservicelink.h"
#include "datamodel/remindertexts.h"

namespace {

// Both links start out null, so users of the getters must handle null. The atomics cover the
// pointer only, not the lifetime of the object behind it.
std::atomic<ICxCalendarServiceLink*> g_serviceLink{nullptr};
std::atomic<ICxReminderTexts*> g_reminderTexts{nullptr};

}  // namespace

// Returns the link set before, so that a caller can restore it later.
ICxCalendarServiceLink* CxSetCalendarServiceLink(ICxCalendarServiceLink* link) {
  return g_serviceLink.exchange(link);
}

ICxCalendarServiceLink* CxGetCalendarServiceLink() { return g_serviceLink.load(); }

ICxReminderTexts* CxSetReminderTexts(ICxReminderTexts* texts) { return g_reminderTexts.exchange(texts); }

ICxReminderTexts* CxGetReminderTexts() { return g_reminderTexts.load(); }
