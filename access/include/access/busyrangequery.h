// CxBusyRangeQuery: the live query behind the access path
// "BusyRanges.Client.Rights": when an owner is busy, without the events
// themselves. Its recurring-events query expands the owner's events inside
// the query's window; every occurrence (and every non-recurring event)
// becomes a range (start, end, "BusyType"), every group of overlapping or
// touching ranges of one busy type is merged into one row (a CxBusyRange),
// and busy type 1 (free) never gives a row.
//
// A row's "Uid" is the row uid of its range with the earliest start (of
// those the longest; of those the least uid); its span is the group's. A
// row is merged when no single range of the group covers the whole span.
//
// Rows: the initial result lists the rows latest first, then the type-4 row.
// Every later occurrence change rebuilds the groups it touches and reports
// the rows whose visible state changed, in one list: first the removed rows
// (type 1), then the inserted ones (type 2, latest first), then the modified
// ones (type 3). A row that turns from merged into a single range, or back,
// under the same uid is reported removed and inserted; a row whose span or
// type changed otherwise is reported modified. So the client's rows always
// equal those of a fresh query. A change of the session zone is not
// followed.
//
// Cost: the groups of each busy type are kept ordered by start; a change
// costs a logarithmic search plus the size of the groups it touches.
//
// Failure and threading: as CxRecurrentEventsQuery. The initial scan holds
// the container's shared lock until its list is delivered.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "access/busyrange.h"
#include "access/eventlistener.h"
#include "access/query.h"
#include "access/recurrenteventsquery.h"

class CxBusyRangeQuery : public ICxEventListener, public CxQuery {
 public:
  // As CxRecurrentEventsQuery; `names` are the row names (empty: all four),
  // translated here against CxBusyRange.
  CxBusyRangeQuery(CxTimeZone* zone, CxObjectContainer* timeZones, ICxObjectAccess* access, CxPropertyNameList names,
                   const CxPropertySetQuery& query);
  ~CxBusyRangeQuery() override;

  void StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) override;

  void EventInserted(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) override;
  void EventRemoved(CxEvent* event, const kbu::OUString& uid) override;
  void EventModified(CxEvent* event, const kbu::OUString& uid, const CxPropertyValueList& values) override;

 private:
  // One range, ordered by start, the longer first, then by uid.
  struct Key {
    DateTime start, end;
    kbu::OUString uid;
    bool operator<(const Key& o) const;
  };
  struct Group {
    DateTime end;
    std::set<Key> members;
  };
  using Groups = std::map<DateTime, Group>;  // disjoint, not touching, by start
  struct Row {
    DateTime start, end;
    unsigned short type = 0;
    bool merged = false;
  };
  using Rows = std::unordered_map<kbu::OUString, Row>;

  // Replaces the range `uid` by `range` (none: removes it) and reports the
  // rows that changed.
  void Change(const kbu::OUString& uid, const std::optional<CxBusyRange>& range);
  void AddToGroups(unsigned short type, const Key& key);
  void RemoveFromGroups(unsigned short type, const Key& key);
  Groups::iterator GroupOf(Groups& groups, const Key& key);
  static void RowOf(const Group& group, unsigned short type, kbu::OUString& uid, Row& row);
  void Report(const Rows& before, const Rows& after, CxMappedPropertyList<CxPropertySetUpdate>& list) const;
  void AppendRow(CxMappedPropertyList<CxPropertySetUpdate>& list, const kbu::OUString& uid, const Row& row,
                 unsigned short type) const;

  std::unique_ptr<CxRecurrentEventsQuery> pInner;
  ICxObjectAccess* pAccess;  // not owned
  bool bStarted = false;
  CxPropertyNameList aRowNames;
  std::unordered_map<kbu::OUString, CxBusyRange> aRanges;  // every occurrence's range, by row uid
  std::map<unsigned short, Groups> aGroups;               // by busy type; never type 1
};
