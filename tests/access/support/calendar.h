// A calendar for the occurrence-query tests: a store with an "Events"
// container of CxEvent records and a "TimeZones" container holding "UTC"
// and "East" (one hour east of UTC, all year), with builders of event
// values, names and conditions translated for CxEvent.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "../../objectmodel/support/values.h"
#include "datamodel/event.h"
#include "datamodel/recurrencerule.h"
#include "datamodel/timezone.h"
#include "hpf/storefile.h"
#include "objectmodel/conditions.h"
#include "objectmodel/objectcontainer.h"
#include "records.h"

namespace cxtest {

constexpr unsigned short kBefore = CxOpNegate | CxOpGreaterEqual;  // 0x4010
constexpr unsigned short kAtOrBefore = CxOpNegate | CxOpGreater;   // 0x4001
constexpr unsigned short kAfter = CxOpGreater;                     // 1
constexpr unsigned short kAtOrAfter = CxOpGreaterEqual;            // 0x10

inline DateTime At(uint32_t date, int32_t time = 0) { return DateTime(Date(date), Time(time)); }
inline CxAny DT(uint32_t date, int32_t time = 0) { return DtTm(date, time); }

CxRecurrenceRule Daily(uint16_t every = 1);
CxRecurrenceRule Weekly(std::vector<uint16_t> days);
// A "Recurrences" value holding `rules`.
CxAny Rules(std::initializer_list<CxRecurrenceRule> rules);
// A "Reminders" value with one reminder per offset (seconds).
CxAny Reminders(std::initializer_list<int32_t> offsets);

// Values, names and conditions translated for CxEvent.
inline CxPropertyValueList EvValues(std::initializer_list<std::pair<const char*, CxAny>> entries) {
  return ValuesFor(CxEvent::StaticGetClass(), entries);
}
inline CxPropertyNameList EvNames(std::initializer_list<const char*> names) {
  return NamesFor(CxEvent::StaticGetClass(), names);
}
inline CxPropertyQuery EvCond(const char* name, unsigned short op, const CxAny& value) {
  return ConditionFor(CxEvent::StaticGetClass(), name, op, value);
}
inline CxPropertySetQuery EvQuery(unsigned short flags, std::initializer_list<CxPropertyQuery> conditions,
                                  const CxQueryTerm& term = CxQueryTerm()) {
  return Query(flags, conditions, term);
}
// The one-shot rows of a started query without listener: uid -> values.
Result Collect(const CxMappedPropertyList<CxPropertySetUpdate>& list);

// An access that hands everything to a container; tests override what they
// need.
class ForwardingAccess : public ICxObjectAccess {
 public:
  explicit ForwardingAccess(CxObjectContainer& inner) : rInner(inner) {}
  void TranslatePropertyValues(CxPropertyValueList& v) const override { rInner.TranslatePropertyValues(v); }
  void TranslatePropertyNames(CxPropertyNameList& n) const override { rInner.TranslatePropertyNames(n); }
  void AddModifiedListener(ICxModifiedListener* l) override { rInner.AddModifiedListener(l); }
  void RemoveModifiedListener(ICxModifiedListener* l) override { rInner.RemoveModifiedListener(l); }
  KtErrCode UpdateProperties(const kbu::OUString& u, CxContainerObject* r, CxPropertyValueList& v, short m) override {
    return rInner.UpdateProperties(u, r, v, m);
  }
  CxContainerObject* CreateRecord(CxPropertyValueList& v) override { return rInner.CreateRecord(v); }
  KtErrCode RemoveRecord(const kbu::OUString& u, CxContainerObject* r) override { return rInner.RemoveRecord(u, r); }
  void GetProperties(const CxContainerObject* r, CxPropertyNameList& n, CxPropertyValueList& v) const override {
    rInner.GetProperties(r, n, v);
  }
  CxObjectIterator* CreateObjectIterator(const CxPropertySetQuery& q) override { return rInner.CreateObjectIterator(q); }

 protected:
  CxObjectContainer& rInner;
};

// A started live query of kind Q (built as the occurrence queries are)
// with a recording listener.
template <class Q>
struct LiveQuery {
  std::unique_ptr<Q> query;
  pyx::ORef<RecordingListener> listener;
};
template <class Q>
LiveQuery<Q> StartLive(CxTimeZone* zone, CxObjectContainer* zones, ICxObjectAccess* access, CxPropertyNameList names,
                       const CxPropertySetQuery& query) {
  LiveQuery<Q> live{std::make_unique<Q>(zone, zones, access, std::move(names), query), new RecordingListener};
  live.query->SetListener(live.listener.get());
  CxMappedPropertyList<CxPropertySetUpdate> list;
  live.query->StartQuery(list);
  return live;
}

class Calendar {
 public:
  // Over a fresh store file (for example TempStore::Open()).
  explicit Calendar(const HpfStoreFileRef& file);
  Calendar(const Calendar&) = delete;
  Calendar& operator=(const Calendar&) = delete;

  CxObjectContainer& Events() { return *pEvents; }
  CxObjectContainer& Zones() { return *pZones; }
  CxTimeZone* Utc() const { return pUtc; }
  CxTimeZone* East() const { return pEast; }

  // A new event; "TimeZoneUid" is "UTC" unless the entries name another.
  CxEvent* Add(const char* title, const DateTime& start, const DateTime& end,
               std::initializer_list<std::pair<const char*, CxAny>> more = {});
  void Update(CxEvent* event, std::initializer_list<std::pair<const char*, CxAny>> entries);
  void Remove(CxEvent* event);
  // Removes events[i] and drops it from `events`.
  void RemoveAt(std::vector<CxEvent*>& events, size_t i) {
    Remove(events[i]);
    events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
  }

 private:
  HpfStoreFileRef xFile;
  std::unique_ptr<CxObjectContainer> pZones;
  std::unique_ptr<CxObjectContainer> pEvents;
  CxTimeZone* pUtc = nullptr;
  CxTimeZone* pEast = nullptr;
};

}  // namespace cxtest
