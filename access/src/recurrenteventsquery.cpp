/*
 * Runs a live query over events, expanding each recurring one into a row per occurrence in a time
 * window. The constructor splits the conditions and derives the window; Scan walks the container,
 * Evaluate turns an event into rows, and Insert notes their uids in aResult and reports them.
 * Later change callbacks compare fresh rows with aResult and send the differences. First-only and
 * last-only queries collect candidates in aBest instead, answer once and fall silent. The window
 * is held in session time and in UTC, and both forms must move together.
 */
#include "access/recurrenteventsquery.h"

#include <algorithm>

#include "access/eventlistener.h"
#include "datamodel/event.h"
#include "datamodel/timezone.h"
#include "objectmodel/conditions.h"
#include "objectmodel/objectcontainer.h"
#include "obx/exceptions.h"
#include "occurrencevalues.h"
#include "pyx/jobcancel.h"

using namespace cxocc;

namespace {

// CxOpNegate reverses a comparison: "not at or after" means "before". ShapeWindow and the edge
// tests compare whole operator values with these constants, so a condition with other bits set
// does not narrow the window.
constexpr unsigned short kBefore = CxOpNegate | CxOpGreaterEqual;  // 0x4010
constexpr unsigned short kAtOrBefore = CxOpNegate | CxOpGreater;   // 0x4001
constexpr unsigned short kAfter = CxOpGreater;                     // 1
constexpr unsigned short kAtOrAfter = CxOpGreaterEqual;            // 0x10
constexpr uint16_t kMaxOccurrences = 65535;

bool Named(const CxPropertyName& n, const char* name) { return n.aPropertyName.equalsAscii(name); }

bool IsDateName(const CxPropertyName& n) { return Named(n, "StartDate") || Named(n, "EndDate"); }

void ToUtc(const CxTimeZone* zone, DateTime& t) {
  if (zone) zone->ConvertToUTC(t);
}
void FromUtc(const CxTimeZone* zone, DateTime& t) {
  if (zone) zone->ConvertFromUTC(t);
}

void AddNameOnce(CxPropertyNameList& names, unsigned short handle, const kbu::OUString& name) {
  for (uint16_t i = 0; i < names.Count(); ++i)
    if (names.GetObject(i)->nHandle == handle) return;
  if (CxPropertyName* entry = names.Append()) {
    entry->nHandle = handle;
    entry->aPropertyName = name;
  }
}

void WithoutDates(const CxPropertyNameList& from, CxPropertyNameList& to) {
  to.Clear();
  for (uint16_t i = 0; i < from.Count(); ++i)
    if (!IsDateName(*from.GetObject(i))) to.Append(*from.GetObject(i));
}

void AppendRow(CxMappedPropertyList<CxPropertySetUpdate>& list, const kbu::OUString& uid, unsigned short type,
               const CxPropertyValueList* values) {
  CxPropertySetUpdate* row = list.Append();
  if (!row) return;
  row->aUid = uid;
  row->nType = type;
  if (values) row->aValues = *values;
}

// Appends an entry for `handle` holding a void value.
void AppendSlot(CxPropertyValueList& values, unsigned short handle, const kbu::OUString& name) {
  if (CxPropertyValue* entry = values.Append()) {
    entry->nHandle = handle;
    entry->aPropertyName = name;
  }
}

// Clears `flag` while alive.
struct FlagScope {
  // Sets the flag for the scope; the destructor clears it, also when an exception leaves. It does
  // not restore an earlier value, so after an inner scope ends the flag is off for the outer one
  // too.
  explicit FlagScope(bool& f) : rFlag(f) { rFlag = true; }
  ~FlagScope() { rFlag = false; }
  bool& rFlag;
};

}  // namespace

// Joins series uid, date and time with backslashes: series E, date D and time T give E\D\T. The
// start must be in UTC, so that the uid stays the same whatever the session zone.
kbu::OUString CxRecurrentEventsQuery::CreateRecurrenceUid(const kbu::OUString& series, const DateTime& utcStart) {
  static const kbu::OUString sep(u"\\");
  return series + sep + kbu::OUString::valueOf(utcStart.GetDate()) + sep + kbu::OUString::valueOf(utcStart.GetTime());
}

// Exactly two backslashes mark an occurrence uid. Anything else is returned whole as the series,
// with a false result and `utcStart` left alone.
bool CxRecurrentEventsQuery::ParseRecurrenceUid(const kbu::OUString& uid, kbu::OUString& series, DateTime* utcStart) {
  if (uid.getTokenCount(u'\\') != 3) {
    series = uid;
    return false;
  }
  int32_t index = 0;
  kbu::OUString first = uid.getToken(0, u'\\', index);
  const kbu::OUString date = uid.getToken(0, u'\\', index);
  const kbu::OUString time = uid.getToken(0, u'\\', index);
  series = first;
  if (utcStart)
    *utcStart = DateTime(Date(static_cast<uint32_t>(date.toInt64())), Time(static_cast<int32_t>(time.toInt64())));
  return true;
}

CxRecurrentEventsQuery::CxRecurrentEventsQuery(CxTimeZone* zone, CxObjectContainer* timeZones,
                                               ICxObjectAccess* access, CxPropertyNameList names,
                                               const CxPropertySetQuery& query)
    : aQuery(query), aOutputNames(std::move(names)), pAccess(access), pTimeZones(timeZones) {
  const unsigned short flags = aQuery.nType;
  // 0 reports all occurrences, 1 the latest and 2 the earliest; last-only wins if both flags are
  // set.
  nMode = (flags & CxQueryLastOccurrence) ? 1 : (flags & CxQueryFirstOccurrence) ? 2 : 0;
  // Starts very wide; ShapeWindow can only narrow it.
  aWindowStart = DateTime(Date(101));
  aWindowEnd = DateTime(Date(30000101));

  CxPropertyNameList fixed;
  for (const char16_t* n : {u"Uid", u"StartDate", u"EndDate", u"Recurrences", u"TimeZoneUid"})
    fixed.Append(CxPropertyName(kbu::OUString(n)));
  pAccess->TranslatePropertyNames(fixed);
  // Handles are read back by position, so these lines must follow the order of the names above.
  hUid = fixed.GetObject(0)->nHandle;
  hStart = fixed.GetObject(1)->nHandle;
  hEnd = fixed.GetObject(2)->nHandle;
  hRecurrences = fixed.GetObject(3)->nHandle;
  hZone = fixed.GetObject(4)->nHandle;

  ShapeWindow(query);
  // A query that reports all occurrences and names no uid must have a condition on "EndDate".
  // Without one, an endless series could be expanded over the whole default window.
  if (aFilterUid.isEmpty() && nMode == 0) {
    bool hasEnd = false;
    for (uint16_t c = 0; c < aQuery.aQuery.Count(); ++c) hasEnd |= Named(*aQuery.aQuery.GetObject(c), "EndDate");
    if (!hasEnd) pyxThrow(new IllegalArgumentException());
  }
  if (bFilterIsOccurrence) {
    // At or after: an occurrence of no length that starts at the window
    // start is the one the uid names.
    nStartOperator = kAtOrAfter;
    OccurrenceWindow(zone);
  }
  if (!aQuery.aQueryTerm.aFunction.isEmpty()) {
    pCompiledTerm = std::make_unique<CxCompiledTerm>();
    aEvaluator.CompileTerm(aQuery.aQueryTerm, *pCompiledTerm);
    // Properties that only the term reads become deciding names too, so a change to one of them
    // makes ObjectModified judge the event again.
    aEvaluator.AppendNames(*pCompiledTerm, aDecidingNames);
  }
  pAccess->TranslatePropertyNames(aDecidingNames);
  WithoutDates(aDecidingNames, aEventDecidingNames);
  bAllOutput = aOutputNames.Count() == 0;
  WithoutDates(aOutputNames, aOutputNamesWithoutDates);
  // Set here because SetTimeZone returns before deriving the UTC edges when the zone equals pZone.
  aUtcWindowStart = aWindowStart;
  aUtcWindowEnd = aWindowEnd;
  SetTimeZone(zone);
  // Registered last: if the constructor throws earlier, no destructor runs to remove the listener
  // again.
  pAccess->AddModifiedListener(this);
}

// Splits the conditions by the stage that can test them. Single events are tested against all but
// the uid equality, recurring events first against the conditions without dates, and each
// occurrence against those on dates and uid. Date conditions also narrow the window, the operator
// and not the name choosing the edge. The window is a coarse filter; the conditions are still
// tested on the values.
void CxRecurrentEventsQuery::ShapeWindow(const CxPropertySetQuery& query) {
  aSeriesQuery.nType = aEventQuery.nType = aOccurrenceQuery.nType = query.nType;
  aSeriesQuery.aQueryTerm = aEventQuery.aQueryTerm = query.aQueryTerm;
  const auto& conditions = query.aQuery;
  std::vector<bool> inSeries(conditions.Count(), true), inEvent(conditions.Count(), true),
      inOccurrence(conditions.Count(), false);
  for (uint16_t c = conditions.Count(); c-- > 0;) {
    const CxPropertyQuery& cond = *conditions.GetObject(c);
    const bool isStart = Named(cond, "StartDate"), isEnd = Named(cond, "EndDate");
    if (isStart || isEnd) {
      const unsigned short op = cond.nOperator;
      DateTime bound;
      // A bound given as a plain day covers that whole day. "After 15 March" and "at or before 15
      // March" both move to 16 March 00:00, while "before" and "at or after" stay at 15 March
      // 00:00.
      const bool nextDay = op == kAfter || op == kAtOrBefore;
      if (ReadDateTime(cond.aValue, bound, nextDay)) {
        // A last-only query compares starts with the window start. With "EndDate" after 12:00, an
        // event from 11:00 to 13:00 qualifies but starts before that bound, so the bound must not
        // become the window start.
        const bool keepForLast = nMode == 1 && isEnd && (op == kAfter || op == kAtOrAfter);
        // On equal bounds the strict operator wins in either order: "before 10:00" replaces "at or
        // before 10:00", but not the reverse.
        if (op == kBefore && bound <= aWindowEnd) {
          aWindowEnd = bound;
          nEndOperator = kBefore;
        } else if (op == kAtOrBefore && bound < aWindowEnd) {
          aWindowEnd = bound;
          nEndOperator = kAtOrBefore;
        } else if (op == kAfter && bound >= aWindowStart && !keepForLast) {
          aWindowStart = bound;
          nStartOperator = kAfter;
        } else if (op == kAtOrAfter && bound > aWindowStart && !keepForLast) {
          aWindowStart = bound;
          nStartOperator = kAtOrAfter;
        }
      }
      inEvent[c] = false;
      inOccurrence[c] = true;
    } else if (Named(cond, "Uid") && cond.nOperator == CxOpEqual &&
               cond.aValue.ExtractValue().GetType() == UString_GetPropertyType()) {
      aFilterUid = *static_cast<const kbu::OUString*>(cond.aValue.ExtractValue().GetValue());
      kbu::OUString series;
      bFilterIsOccurrence = ParseRecurrenceUid(aFilterUid, series);
      // The uid is compared directly with aFilterUid, so this condition joins none of the lists
      // and adds no deciding name.
      inSeries[c] = inEvent[c] = false;
      continue;
    } else if (Named(cond, "Uid")) {
      inOccurrence[c] = true;
    }
    AddNameOnce(aDecidingNames, cond.nHandle, cond.aPropertyName);
  }
  // The loop above runs backwards; this second pass keeps the conditions in their given order.
  for (uint16_t c = 0; c < conditions.Count(); ++c) {
    const CxPropertyQuery& cond = *conditions.GetObject(c);
    if (inSeries[c]) aSeriesQuery.aQuery.Append(cond);
    if (inEvent[c]) aEventQuery.aQuery.Append(cond);
    if (inOccurrence[c]) aOccurrenceQuery.aQuery.Append(cond);
  }
}

// Replaces the window by the day that begins at the start named in the uid, converted from UTC to
// session time.
void CxRecurrentEventsQuery::OccurrenceWindow(const CxTimeZone* zone) {
  kbu::OUString series;
  DateTime start;
  ParseRecurrenceUid(aFilterUid, series, &start);
  FromUtc(zone, start);
  aWindowStart = start;
  aWindowEnd = start + 1;
}

CxRecurrentEventsQuery::~CxRecurrentEventsQuery() { pAccess->RemoveModifiedListener(this); }

void CxRecurrentEventsQuery::SetTimeZone(CxTimeZone* zone) {
  // The zone and the window are what change callbacks read: they change
  // under the container's shared lock, which no change runs beside.
  const std::unique_ptr<CxObjectIterator> lock(pAccess->CreateObjectIterator(CxPropertySetQuery()));
  if (zone == pZone) return;
  const bool hadZone = pZone != nullptr;
  pZone = zone;
  // The day of the occurrence a uid names is that of its start in the zone.
  if (bFilterIsOccurrence) OccurrenceWindow(zone);
  // Without a zone the conversions do nothing, and the UTC edges equal the session ones.
  aUtcWindowStart = aWindowStart;
  aUtcWindowEnd = aWindowEnd;
  ToUtc(pZone, aUtcWindowStart);
  ToUtc(pZone, aUtcWindowEnd);
  // A query not yet started has no result to void; its scan will see the
  // new window.
  if (hadZone && eState == State::Live) {
    CxMappedPropertyList<CxPropertySetUpdate> list;
    Scan(list, true);
  }
}

// The rows come back in `list` as well; the end row is added only when a listener is set.
void CxRecurrentEventsQuery::StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) { Scan(list, false); }

// Builds the whole result anew. A canceled query and a first-only or last-only one that has
// answered stay as they are.
void CxRecurrentEventsQuery::Scan(CxMappedPropertyList<CxPropertySetUpdate>& list, bool voidFirst) {
  if (eState == State::Canceled || eState == State::Silent) return;
  // The iterator holds the container's shared lock until the list is
  // delivered, so no change falls between the scan and its delivery.
  const std::unique_ptr<CxObjectIterator> records(pAccess->CreateObjectIterator(aSeriesQuery));
  // Change callbacks act only on a Live query, so none touches aResult while it is being filled.
  eState = State::Waiting;
  aResult.clear();
  aBest.clear();
  // Tells the listener to discard its earlier rows before the new ones arrive.
  if (voidFirst && GetListener()) {
    CxMappedPropertyList<CxPropertySetUpdate> voidList;
    AppendRow(voidList, kbu::OUString(), CxRowResultVoid, nullptr);
    Deliver(voidList);
  }
  for (uint32_t count = 0; records->HasMoreElements(); ++count) {
    AddEventAndRecurrences(records->Next(), list);
    // Asked at the first record and then at each hundredth. Canceling is final: nothing is
    // delivered and the state makes later scans return at once.
    if (count % 100 == 0 && CxJobCanceled()) {
      eState = State::Canceled;
      aBest.clear();
      return;
    }
  }
  if (nMode != 0) {
    // The winners are known only after the last record, so they are inserted here, while `records`
    // still holds the lock under which the event pointers were gathered.
    std::vector<std::pair<CxEvent*, Row>> best;
    best.swap(aBest);
    for (auto& [event, row] : best) {
      std::vector<Row> one;
      one.push_back(std::move(row));
      Insert(*event, one, list);
    }
  }
  eState = nMode != 0 ? State::Silent : State::Live;
  if (GetListener()) {
    AppendRow(list, kbu::OUString(), CxRowEndOfResult, nullptr);
    Deliver(list);
  }
  // The single answer is out, so both listeners are let go.
  if (nMode != 0) {
    SetListener(pyx::ORef<ICxQueryListener>());
    pEventListener = nullptr;
  }
}

void CxRecurrentEventsQuery::AddEventAndRecurrences(CxContainerObject* record,
                                                    CxMappedPropertyList<CxPropertySetUpdate>& list) {
  CxEvent* event = dynamic_cast<CxEvent*>(record);
  if (!event) return;
  std::vector<Row> rows;
  Evaluate(*event, rows);
  // In the other modes Evaluate has put its candidates into aBest and `rows` is empty.
  if (nMode == 0) Insert(*event, rows, list);
}

void CxRecurrentEventsQuery::Insert(CxEvent& event, std::vector<Row>& rows,
                                    CxMappedPropertyList<CxPropertySetUpdate>& list) {
  // Returning here avoids an empty entry in aResult, whose mere presence marks an event as having
  // rows.
  if (rows.empty()) return;
  std::vector<kbu::OUString>& uids = aResult[event.aUid];
  for (Row& row : rows) {
    uids.push_back(row.uid);
    // A local event listener gets each row directly, and then the list stays without it.
    if (pEventListener)
      pEventListener->EventInserted(&event, row.uid, row.values);
    else
      AppendRow(list, row.uid, CxRowInserted, &row.values);
  }
}

// Returns pZone itself when the uids match, because callers compare pointers to decide whether
// times need converting. An event with an unknown zone is read in the session zone; the result is
// null if there is none.
const CxTimeZone* CxRecurrentEventsQuery::EventZone(const CxEvent& event) const {
  if (pZone && event.aTimeZoneUid == pZone->aUid) return pZone;
  if (pTimeZones)
    if (const auto* zone = dynamic_cast<const CxTimeZone*>(pTimeZones->GetObject(event.aTimeZoneUid))) return zone;
  return pZone;
}

// During a scan an evaluation error reaches the caller. In a change callback a runtime exception
// makes the record a miss, so that one bad term does not break the notification.
bool CxRecurrentEventsQuery::Fits(const CxContainerObject* record, const CxPropertyValueList& values,
                                  const CxMappedPropertyList<CxPropertyQuery>& conditions, bool withTerm) {
  const CxCompiledTerm* term = withTerm ? pCompiledTerm.get() : nullptr;
  if (!bInCallback) return FitsQuery(record, values, conditions, aQuery.nType, term, &aEvaluator);
  try {
    return FitsQuery(record, values, conditions, aQuery.nType, term, &aEvaluator);
  } catch (pyx::OBaseException* e) {
    if (!pyxMatchException(CxRuntimeException::classInfo(), e)) throw;
    pyxSalvageException(e);  // a term that cannot be evaluated for this record: a miss
    return false;
  }
}

void CxRecurrentEventsQuery::Evaluate(CxEvent& event, std::vector<Row>& rows) {
  if (!(aQuery.nType & CxQueryRemovedMayFit) && event.bRemoved) return;
  if (event.aRecurrences.Count() == 0)
    EvaluateSingle(event, rows);
  else
    EvaluateRecurring(event, rows);
}

// Yields at most one row, under the event's own uid. The window is tested first because it needs
// no property access.
void CxRecurrentEventsQuery::EvaluateSingle(CxEvent& event, std::vector<Row>& rows) {
  if (!aFilterUid.isEmpty() && aFilterUid != event.aUid) return;
  DateTime s = event.aStartDate, e = event.aEndDate;
  const CxTimeZone* zone = EventZone(event);
  const DateTime* ws = &aWindowStart;
  const DateTime* we = &aWindowEnd;
  // Times from different zones can only be compared in UTC; within the session zone the stored
  // times are used directly.
  if (zone != pZone) {
    ToUtc(zone, s);
    ToUtc(zone, e);
    ws = &aUtcWindowStart;
    we = &aUtcWindowEnd;
  }
  // Both edges are inclusive here. With a window from 10:00 to 12:00 an event from 09:00 to 10:00
  // passes, and a strict condition on its end then rejects it in Fits.
  if (!(*ws <= e && *we >= s)) return;
  // For last-only the window start is also the best start so far, and an earlier one cannot win.
  if (nMode == 1 && s < *ws) return;
  if (!DatesReadable(event)) return;
  if (aDecidingNames.Count()) {
    CxPropertyValueList values;
    CxPropertyNameList names(aDecidingNames);
    pAccess->GetProperties(&event, names, values);
    if (!Fits(&event, values, aSeriesQuery.aQuery, true)) return;
  }
  Row row;
  row.uid = event.aUid;
  CxPropertyNameList names(aOutputNames);
  pAccess->GetProperties(&event, names, row.values);
  // The start as the client sees it (session zone).
  row.start = event.aStartDate;
  // From the event's zone through UTC to the session's: 10:00 at UTC+2 is 08:00 UTC and 09:00 for
  // a session at UTC+1.
  if (zone != pZone) {
    ToUtc(zone, row.start);
    FromUtc(pZone, row.start);
  }
  if (nMode != 0)
    KeepBest(&event, std::move(row));
  else
    rows.push_back(std::move(row));
}

// Asks the access layer instead of reading the event's fields, since it may withhold the dates.
// Both must come back as dates, or the event yields no row.
bool CxRecurrentEventsQuery::DatesReadable(const CxEvent& event) const {
  CxPropertyNameList names;
  names.Append(CxPropertyName(Name(u"StartDate")))->nHandle = hStart;
  names.Append(CxPropertyName(Name(u"EndDate")))->nHandle = hEnd;
  CxPropertyValueList dates;
  pAccess->GetProperties(&event, names, dates);
  DateTime ignored;
  const CxPropertyValue* s = Find(dates, hStart);
  const CxPropertyValue* e = Find(dates, hEnd);
  return s && e && ReadDateTime(s->aValue, ignored) && ReadDateTime(e->aValue, ignored);
}

void CxRecurrentEventsQuery::ReadOutputValues(const CxEvent& event, CxPropertyValueList& values) const {
  // An empty name list requests all properties. Dates and uid are dropped, because the stored ones
  // describe the series and not an occurrence.
  if (bAllOutput) {
    CxPropertyNameList all;
    pAccess->GetProperties(&event, all, values);
    Drop(values, hStart);
    Drop(values, hEnd);
    Drop(values, hUid);
  } else if (aOutputNamesWithoutDates.Count()) {
    // Reached only with names left. If the client asked just for "StartDate", the reduced list is
    // empty and would request everything.
    CxPropertyNameList names(aOutputNamesWithoutDates);
    pAccess->GetProperties(&event, names, values);
  }
}

// Tests what is the same for all occurrences once, prepares value lists with slots for what
// differs, and then expands the pattern. Each candidate goes through TryOccurrence.
void CxRecurrentEventsQuery::EvaluateRecurring(CxEvent& event, std::vector<Row>& rows) {
  if (!aFilterUid.isEmpty() && !bFilterIsOccurrence) return;  // a plain uid names no occurrence
  CxPropertyValueList eventValues;
  if (aEventDecidingNames.Count()) {
    CxPropertyNameList names(aEventDecidingNames);
    pAccess->GetProperties(&event, names, eventValues);
    // The term waits for TryOccurrence, as it may read dates that differ per occurrence.
    if (!Fits(&event, eventValues, aEventQuery.aQuery, false)) return;
  }
  // An access that hides the dates hides the occurrences.
  if (!DatesReadable(event)) return;
  CxPropertyValueList outputValues;
  ReadOutputValues(event, outputValues);
  // Slots for the occurrence's own values, filled per occurrence: dates at
  // the end of the row values, dates and uid at the end of the deciding
  // values (an entry of the event of the same handle is dropped).
  for (unsigned short h : {hStart, hEnd}) Drop(outputValues, h);
  for (unsigned short h : {hStart, hEnd, hUid}) Drop(eventValues, h);
  AppendSlot(outputValues, hStart, Name(u"StartDate"));
  AppendSlot(outputValues, hEnd, Name(u"EndDate"));
  AppendSlot(eventValues, hStart, Name(u"StartDate"));
  AppendSlot(eventValues, hEnd, Name(u"EndDate"));
  AppendSlot(eventValues, hUid, Name(u"Uid"));

  // Taken as an absolute value, so reversed dates still give a length, and capped to fit the
  // int32_t that TryOccurrence takes.
  const int64_t length = std::min<int64_t>(std::llabs(SecondsBetween(event.aStartDate, event.aEndDate)), INT32_MAX);
  const CxTimeZone* zone = EventZone(event);
  // The series start is in the event's zone, so the search range has to be in that zone too.
  DateTime from = aUtcWindowStart, to = aUtcWindowEnd;
  FromUtc(zone, from);
  FromUtc(zone, to);
  // Widened by one length to catch occurrences reaching into the window: for a window from 10:00
  // and a length of two hours the search begins at 08:00 and finds one running 08:30 to 10:30.
  // What this produces in excess is dropped in TryOccurrence or KeepBest.
  from = AddSeconds(from, -length);
  to = AddSeconds(to, length);
  const CxRecurrencePattern pattern = event.aRecurrences.GetObject(0)->GetPattern();
  const DateTime& seriesStart = event.aStartDate;
  const int32_t len = static_cast<int32_t>(length);

  if (nMode == 0) {
    std::vector<DateTime> occurrences;
    pattern.ProduceInstances(seriesStart, from, to, occurrences, kMaxOccurrences);
    if (occurrences.size() > kMaxOccurrences) occurrences.resize(kMaxOccurrences);
    for (size_t i = occurrences.size(); i-- > 0;)
      TryOccurrence(event, zone, occurrences[i], len, eventValues, outputValues, rows);
    return;
  }
  // First-only: the earliest occurrence that passes, searched forwards from
  // the expansion start; last-only: the latest, backwards from its end.
  DateTime at;
  bool found = nMode == 2 ? pattern.GetFirstGreaterReplica(seriesStart, from, at, nStartOperator == kAtOrAfter)
                          : pattern.GetFirstSmallerReplica(seriesStart, to, at, nEndOperator == kAtOrBefore);
  for (uint32_t passes = 0; found && passes < kMaxOccurrences; ++passes) {
    // Candidates move in one direction, so past the far end of the range none can follow that
    // counts.
    if (nMode == 2 ? at > to : at < from) break;
    if (TryOccurrence(event, zone, at, len, eventValues, outputValues, rows)) break;
    // `at` receives the next result, so the position to search from is held separately.
    const DateTime previous = at;
    found = nMode == 2 ? pattern.GetFirstGreaterReplica(seriesStart, previous, at, 0)
                       : pattern.GetFirstSmallerReplica(seriesStart, previous, at, 0);
  }
}

// Judges one occurrence, given in the event's zone, and adds its row to `rows` or aBest. True
// means it passed the tests, even if KeepBest then preferred another; the first-only and last-only
// loops stop there, since further candidates of this series would be no better.
bool CxRecurrentEventsQuery::TryOccurrence(CxEvent& event, const CxTimeZone* zone, const DateTime& occurrence,
                                           int32_t length, CxPropertyValueList& values,
                                           const CxPropertyValueList& outputValues, std::vector<Row>& rows) {
  DateTime start = occurrence, end = AddSeconds(occurrence, length), utcStart = occurrence;
  ToUtc(zone, utcStart);
  if (zone != pZone) {
    ToUtc(zone, start);
    FromUtc(pZone, start);
    ToUtc(zone, end);
    FromUtc(pZone, end);
  }
  // Drops an occurrence that merely touches a strict edge: with an end required after 10:00, one
  // from 09:00 to 10:00 is out.
  if (start == aWindowEnd && nEndOperator == kBefore) return false;
  if (end == aWindowStart && nStartOperator == kAfter) return false;
  const kbu::OUString uid = CreateRecurrenceUid(event.aUid, utcStart);
  // `values` holds the event's deciding values and, as its last three
  // entries, this occurrence's "StartDate", "EndDate" and "Uid".
  const uint16_t n = values.Count();
  // The slots are reused for each occurrence, and their order must match the AppendSlot calls in
  // EvaluateRecurring.
  values.GetObject(n - 3)->aValue.Set(&start, DateTime_GetPropertyType());
  values.GetObject(n - 2)->aValue.Set(&end, DateTime_GetPropertyType());
  values.GetObject(n - 1)->aValue.Set(&uid, UString_GetPropertyType());
  if (!Fits(&event, values, aOccurrenceQuery.aQuery, true)) return false;
  // With an occurrence uid as filter, the day-long window can hold several occurrences; only the
  // named one passes.
  if (!aFilterUid.isEmpty() && uid != aFilterUid) return false;
  Row row;
  row.uid = uid;
  row.values = outputValues;
  const uint16_t m = row.values.Count();
  // The last two output entries are the start and end slots, so nothing may be appended after
  // them.
  row.values.GetObject(m - 2)->aValue = MakeDateTime(start);
  row.values.GetObject(m - 1)->aValue = MakeDateTime(end);
  row.start = start;
  if (nMode != 0)
    KeepBest(&event, std::move(row));
  else
    rows.push_back(std::move(row));
  return true;
}

// For first-only with an end at 18:00, a row at 14:00 moves the edge to 14:00, a second one at
// 14:00 is kept beside it, one at 15:00 is dropped and one at 12:00 replaces both. The moved edge
// also shortens the search in later events. It is not moved back, which works because such a query
// is scanned only once.
void CxRecurrentEventsQuery::KeepBest(CxEvent* event, Row row) {
  // First-only narrows the window's end to the best start, last-only its
  // start; a tie is kept beside the rows so far unless the edge excludes it.
  DateTime& edge = nMode == 2 ? aWindowEnd : aWindowStart;
  DateTime& utcEdge = nMode == 2 ? aUtcWindowEnd : aUtcWindowStart;
  unsigned short& op = nMode == 2 ? nEndOperator : nStartOperator;
  const bool better = nMode == 2 ? row.start < edge : row.start > edge;
  if (row.start == edge) {
    if (op == (nMode == 2 ? kBefore : kAfter)) return;
  } else if (!better) {
    return;
  } else {
    edge = row.start;
    // Becomes inclusive so that ties with the new best are still accepted.
    op = nMode == 2 ? kAtOrBefore : kAtOrAfter;
    // Events in other zones are tested against the UTC edge, which must follow.
    utcEdge = edge;
    ToUtc(pZone, utcEdge);
    aBest.clear();
  }
  aBest.emplace_back(event, std::move(row));
}

// A name that was not resolved has the handle CxNoPosition and never counts as present.
bool CxRecurrentEventsQuery::HasHandle(const CxPropertyValueList& values, unsigned short handle) const {
  return handle != CxNoPosition && Find(values, handle) != nullptr;
}

bool CxRecurrentEventsQuery::IsOutputName(unsigned short handle) const {
  if (bAllOutput) return true;
  for (uint16_t n = 0; n < aOutputNames.Count(); ++n)
    if (aOutputNames.GetObject(n)->nHandle == handle) return true;
  return false;
}

bool CxRecurrentEventsQuery::IsDecidingName(unsigned short handle) const {
  for (uint16_t n = 0; n < aDecidingNames.Count(); ++n)
    if (aDecidingNames.GetObject(n)->nHandle == handle) return true;
  return false;
}

void CxRecurrentEventsQuery::RemoveRows(CxEvent* event, const kbu::OUString& series,
                                        CxMappedPropertyList<CxPropertySetUpdate>& list) {
  auto it = aResult.find(series);
  if (it == aResult.end()) return;
  // The uids are moved out and the entry erased before anyone is told, so aResult is already
  // current when a listener runs.
  const std::vector<kbu::OUString> uids = std::move(it->second);
  aResult.erase(it);
  for (const kbu::OUString& uid : uids) {
    if (pEventListener)
      pEventListener->EventRemoved(event, uid);
    else
      AppendRow(list, uid, CxRowRemoved, nullptr);
  }
}

void CxRecurrentEventsQuery::ObjectCreated(CxContainerObject* record) {
  if (eState != State::Live) return;
  CxEvent* event = dynamic_cast<CxEvent*>(record);
  if (!event) return;
  // Makes Fits treat evaluation errors as misses for the rest of this call.
  const FlagScope scope(bInCallback);
  CxMappedPropertyList<CxPropertySetUpdate> list;
  // A revived record that still has rows (a query that lets removed records
  // fit) is judged against them rather than inserted twice.
  Reevaluate(*event, nullptr, false, list);
  if (GetListener()) Deliver(list);
}

void CxRecurrentEventsQuery::ObjectRemoved(CxContainerObject* record) {
  if (eState != State::Live) return;
  CxMappedPropertyList<CxPropertySetUpdate> list;
  // Works from the recorded uids without evaluating the event; a record that gave no rows has no
  // entry and yields none.
  RemoveRows(dynamic_cast<CxEvent*>(record), record->aUid, list);
  if (GetListener()) Deliver(list);
}

// Collects from `changed` what the client asked for. After a zone change on a single event it adds
// the dates, read anew, unless they are there already.
void CxRecurrentEventsQuery::ChangedOutputValues(const CxEvent& event, const CxPropertyValueList& changed,
                                                 bool zoneChanged, CxPropertyValueList& out) const {
  for (uint16_t v = changed.Count(); v-- > 0;) {
    const CxPropertyValue& value = *changed.GetObject(v);
    if (IsOutputName(value.nHandle)) out.Append(value);
  }
  if (!zoneChanged || event.aRecurrences.Count()) return;
  // The stored dates stay, but the client sees them through another zone.
  CxPropertyNameList names;
  for (unsigned short h : {hStart, hEnd})
    if (IsOutputName(h) && !Find(out, h)) names.Append(CxPropertyName(h == hStart ? Name(u"StartDate") : Name(u"EndDate")))->nHandle = h;
  if (names.Count()) pAccess->GetProperties(&event, names, out);
}

// Compares the rows an event gives now with those recorded. With old uids {A, B} and new rows {B,
// C}, A is removed, B modified and C inserted, in that order. Without `changed`, a row that stays
// is reported with its full values.
void CxRecurrentEventsQuery::Reevaluate(CxEvent& event, const CxPropertyValueList* changed, bool zoneChanged,
                                        CxMappedPropertyList<CxPropertySetUpdate>& list) {
  std::vector<Row> rows;
  Evaluate(event, rows);
  auto it = aResult.find(event.aUid);
  std::vector<kbu::OUString> old = it == aResult.end() ? std::vector<kbu::OUString>() : std::move(it->second);
  if (it != aResult.end()) aResult.erase(it);
  CxPropertyValueList kept;
  if (changed) ChangedOutputValues(event, *changed, zoneChanged, kept);
  for (const kbu::OUString& uid : old) {
    const bool stays = std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.uid == uid; });
    if (stays) continue;
    if (pEventListener)
      pEventListener->EventRemoved(&event, uid);
    else
      AppendRow(list, uid, CxRowRemoved, nullptr);
  }
  std::vector<Row> fresh;
  std::vector<kbu::OUString>& uids = aResult[event.aUid];
  for (Row& row : rows) {
    if (std::find(old.begin(), old.end(), row.uid) == old.end()) {
      fresh.push_back(std::move(row));
      continue;
    }
    uids.push_back(row.uid);
    const CxPropertyValueList& values = changed ? kept : row.values;
    // A row that stays but shows no changed output value is recorded again without a report.
    if (!values.Count()) continue;
    if (pEventListener)
      pEventListener->EventModified(&event, row.uid, values);
    else
      AppendRow(list, row.uid, CxRowModified, &values);
  }
  // Indexing above created an entry even if no row stayed; an empty one would make the event look
  // like a member. Insert adds it again for fresh rows.
  if (uids.empty()) aResult.erase(event.aUid);
  Insert(event, fresh, list);
}

// Chooses the cheapest sufficient reaction: replace the rows when occurrences move, evaluate again
// when a deciding value changed, or just forward changed output values to the existing rows.
void CxRecurrentEventsQuery::ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record,
                                            const CxPropertyValueList&, const CxPropertyValueList& newValues) {
  if (eState != State::Live) return;
  CxEvent* event = dynamic_cast<CxEvent*>(record);
  if (!event) return;
  const FlagScope scope(bInCallback);
  const auto* before = dynamic_cast<const CxEvent*>(oldRecord);
  const bool recurs = event->aRecurrences.Count() > 0;
  // Without the old record the event is taken to have been recurring or single as it is now.
  const bool recurred = before ? before->aRecurrences.Count() > 0 : recurs;
  const bool datesChanged = HasHandle(newValues, hStart) || HasHandle(newValues, hEnd);
  const bool zoneChanged = HasHandle(newValues, hZone);
  if (HasHandle(newValues, hRecurrences) || recurs != recurred || (recurs && (datesChanged || zoneChanged))) {
    // The occurrences themselves move: their rows leave and the new ones
    // enter, in two lists.
    ObjectRemoved(record);
    // Its scope clears bInCallback on return, so nothing may be evaluated between here and the
    // return.
    ObjectCreated(record);
    return;
  }
  bool deciding = datesChanged || zoneChanged;  // the window test reads both
  for (uint16_t v = 0; v < newValues.Count() && !deciding; ++v) deciding = IsDecidingName(newValues.GetObject(v)->nHandle);
  const bool member = aResult.count(event->aUid) != 0;
  CxMappedPropertyList<CxPropertySetUpdate> list;
  if (deciding || (!member && recurs)) {
    Reevaluate(*event, &newValues, zoneChanged, list);
  } else if (member) {
    CxPropertyValueList values;
    // Zone changes count as deciding and were handled above, hence false.
    ChangedOutputValues(*event, newValues, false, values);
    if (values.Count())
      for (const kbu::OUString& uid : aResult[event->aUid]) {
        if (pEventListener)
          pEventListener->EventModified(event, uid, values);
        else
          AppendRow(list, uid, CxRowModified, &values);
      }
  }
  // Stays empty if nothing visible changed or if the event listener took the rows; no delivery is
  // made then.
  if (list.Count() && GetListener()) Deliver(list);
}
