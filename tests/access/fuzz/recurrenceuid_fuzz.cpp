// Parses arbitrary text as an occurrence uid (clients hand these back in
// updates and removals): a text of three "\"-separated parts parses, with
// the first part as the series uid; any other text is its own series uid.
// A uid made from a parsed series uid and date-time parses back to both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "access/recurrenteventsquery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kbu::OUString uid = kbu::OUString::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  kbu::OUString series;
  DateTime start;
  const bool occurrence = CxRecurrentEventsQuery::ParseRecurrenceUid(uid, series, &start);
  if (occurrence != (uid.getTokenCount(u'\\') == 3)) std::abort();
  if (!occurrence) {
    if (series != uid) std::abort();
    return 0;
  }
  if (!uid.startsWith(series) || series.indexOf(u'\\') >= 0) std::abort();
  kbu::OUString again;
  DateTime startAgain;
  const kbu::OUString made = CxRecurrentEventsQuery::CreateRecurrenceUid(series, start);
  if (!CxRecurrentEventsQuery::ParseRecurrenceUid(made, again, &startAgain)) std::abort();
  if (again != series || !(startAgain == start)) std::abort();
  return 0;
}
