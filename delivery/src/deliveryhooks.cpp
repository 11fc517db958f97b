#include "delivery/deliveryhooks.h"

#include "datamodel/calendarurls.h"
#include "delivery/coreprotocolfunctions.h"

namespace {

class CalendarURLs final : public ICxCalendarURLs {
 public:
  kbu::OUString CreateCalendarURL(const kbu::OUString& host, const kbu::OUString& port, const kbu::OUString& user,
                                  const kbu::OUString& path) override {
    return CxCoreProtocolFunctions::CreateCalendarURL(host, port, user, path);
  }
  bool ParseCalendarURL(const kbu::OUString& url, kbu::OUString& host, kbu::OUString& port, kbu::OUString& user,
                        kbu::OUString& path) override {
    return CxCoreProtocolFunctions::ParseCalendarURL(url, host, port, user, path);
  }
  bool CalendarURLEqual(const kbu::OUString& a, const kbu::OUString& b) override {
    return CxCoreProtocolFunctions::CalendarURLEqual(a, b);
  }
};

}  // namespace

void CxInstallDeliveryHooks() {
  // Never destroyed: lower layers may call it until the process ends.
  static CalendarURLs* const urls = new CalendarURLs;
  CxSetCalendarURLs(urls);
}
