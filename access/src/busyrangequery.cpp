/*
 * Turns the events of a recurrent-events query into rows of merged busy time, one row per run of
 * overlapping or touching ranges of the same busy type. The inner query calls the Event methods,
 * which hand a range to Change; it keeps the raw range of a uid in aRanges and the merged runs in
 * aGroups, then works out which rows differ. Until StartQuery has sent the first result and set
 * bStarted, changes only fill these tables. Groups of one type never overlap or touch, and the
 * searches by start time rely on that.
 */
#include "access/busyrangequery.h"

#include <algorithm>

#include "datamodel/event.h"
#include "objectmodel/objectcontainer.h"
#include "occurrencevalues.h"

using namespace cxocc;

void CxBusyRange::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxBusyRange, u"Uid", aUid, UString_GetPropertyType());
  CX_ADD_PROPERTY(c, CxBusyRange, u"StartDate", aStartDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, CxBusyRange, u"EndDate", aEndDate, DateTime_GetPropertyType());
  CX_ADD_PROPERTY(c, CxBusyRange, u"BusyType", nBusyType, UINT16_GetPropertyType());
}

// Overwrites only the fields found in the values, so a partial change applied to a stored range
// keeps the rest. The positions are those of CxEvent, since the values describe events and not
// busy ranges.
void CxBusyRange::CopyFrom(const CxPropertyValueList& values, const kbu::OUString& uid) {
  static const unsigned short start = CxEvent::StaticGetClass().GetAccessorPos(kbu::OUString(u"StartDate"));
  static const unsigned short end = CxEvent::StaticGetClass().GetAccessorPos(kbu::OUString(u"EndDate"));
  static const unsigned short busy = CxEvent::StaticGetClass().GetAccessorPos(kbu::OUString(u"BusyType"));
  if (const CxPropertyValue* v = Find(values, start)) ReadDateTime(v->aValue, aStartDate);
  if (const CxPropertyValue* v = Find(values, end)) ReadDateTime(v->aValue, aEndDate);
  if (const CxPropertyValue* v = Find(values, busy)) {
    const CxAny value = v->aValue.ExtractValue();
    // A value of another type leaves the previous busy type in place.
    if (value.GetType() == UINT16_GetPropertyType()) nBusyType = *static_cast<const unsigned short*>(value.GetValue());
  }
  aUid = uid;
}

bool CxBusyRangeQuery::Key::operator<(const Key& o) const {
  // Equal starts put the later end first, so the first member of a group is the longest of its
  // earliest ranges. With 9-10 and 9-11, the range 9-11 leads and lends the row its uid.
  if (start != o.start) return start < o.start;
  if (end != o.end) return end > o.end;
  return uid < o.uid;
}

CxBusyRangeQuery::CxBusyRangeQuery(CxTimeZone* zone, CxObjectContainer* timeZones, ICxObjectAccess* access,
                                   CxPropertyNameList names, const CxPropertySetQuery& query)
    : pAccess(access), aRowNames(std::move(names)) {
  CxPropertyNameList inner;
  // These properties are requested whatever the caller's names are, because grouping needs both
  // ends and the type even when the rows don't show them.
  for (const char16_t* n : {u"StartDate", u"EndDate", u"BusyType", u"Uid"})
    inner.Append(CxPropertyName(kbu::OUString(n)));
  pAccess->TranslatePropertyNames(inner);
  // Rows are filled from a CxBusyRange, so the caller's names take their handles from that class,
  // while the inner names above are translated by the object access.
  CxBusyRange::StaticGetClass().TranslatePropertyNames(aRowNames);
  pInner = std::make_unique<CxRecurrentEventsQuery>(zone, timeZones, access, inner, query);
  pInner->SetEventListener(this);
}

CxBusyRangeQuery::~CxBusyRangeQuery() {
  // The inner query stops listening first (waiting for a change on its way),
  // so that no change reaches the tables below once they start to go.
  pInner.reset();
}

CxBusyRangeQuery::Groups::iterator CxBusyRangeQuery::GroupOf(Groups& groups, const Key& key) {
  // The group holding a range is the last one starting at or before it.
  auto it = groups.upper_bound(key.start);
  if (it == groups.begin()) return groups.end();
  --it;
  // The membership test matters: the last group starting at or before the key may be one the key
  // was never added to, and the caller then gets end().
  return it->second.members.count(key) ? it : groups.end();
}

void CxBusyRangeQuery::AddToGroups(unsigned short type, const Key& key) {
  Groups& groups = aGroups[type];
  // The groups that overlap or touch the range form one run ending before
  // the first group that starts after the range's end. The largest member
  // set takes the others, so that building one large group stays
  // n log n.
  DateTime start = key.start, end = key.end;
  std::vector<Groups::iterator> run;
  // Walks backwards from the last group starting at or before the range's end. Adding 10-11 to the
  // groups 9-10 and 11-12 collects both, since equal times count as touching, and gives one group
  // 9-12.
  for (auto it = groups.upper_bound(key.end); it != groups.begin();) {
    --it;
    // Groups are disjoint and sorted, so the ones further back end even earlier and the walk can
    // stop.
    if (it->second.end < key.start) break;
    run.push_back(it);
  }
  std::set<Key> members;
  // The swap puts the smaller set back into the group, where the loop below still merges it, so no
  // member is lost.
  for (auto it : run)
    if (it->second.members.size() > members.size()) members.swap(it->second.members);
  for (auto it : run) {
    start = std::min(start, it->first);
    end = std::max(end, it->second.end);
    members.merge(it->second.members);
    groups.erase(it);
  }
  members.insert(key);
  Group merged;
  merged.end = end;
  merged.members = std::move(members);
  groups.emplace(start, std::move(merged));
}

// Rebuilds the group without the key, which may leave none, one or several groups. Taking 10-11
// out of 9-10, 10-11 and 11-12 leaves 9-10 and 11-12 apart.
void CxBusyRangeQuery::RemoveFromGroups(unsigned short type, const Key& key) {
  Groups& groups = aGroups[type];
  auto it = GroupOf(groups, key);
  if (it == groups.end()) return;
  std::set<Key> members = std::move(it->second.members);
  groups.erase(it);
  members.erase(key);
  // What is left falls apart where a gap opens between the ranges in order
  // of their starts.
  Group current;
  DateTime currentStart;
  bool open = false;
  for (const Key& m : members) {
    // The strict comparison keeps touching ranges together, the same rule as in AddToGroups.
    if (open && m.start > current.end) {
      groups.emplace(currentStart, std::move(current));
      current = Group();
      open = false;
    }
    if (!open) {
      currentStart = m.start;
      current.end = m.end;
      open = true;
    }
    // A range can lie inside an earlier one: after 9-12, the range 10-11 must not pull the end
    // back to 11.
    current.end = std::max(current.end, m.end);
    current.members.insert(m);
  }
  if (open) groups.emplace(currentStart, std::move(current));
}

// The row borrows the uid and start of the group's first member, so the group must not be empty.
// It counts as merged when the group reaches beyond that member: 9-11 joined by 10-12 does, 9-11
// joined by 9-10 does not.
void CxBusyRangeQuery::RowOf(const Group& group, unsigned short type, kbu::OUString& uid, Row& row) {
  const Key& first = *group.members.begin();
  uid = first.uid;
  row.start = first.start;
  row.end = group.end;
  row.type = type;
  row.merged = first.end != group.end;
}

// Replaces, adds or, without a range, drops the range of one uid, then reports the difference
// between the affected rows before and after.
void CxBusyRangeQuery::Change(const kbu::OUString& uid, const std::optional<CxBusyRange>& range) {
  // A range that ends before it starts is merged as lasting no time; the
  // range itself is kept as it came, for a change that names one end only.
  auto keyOf = [&uid](const CxBusyRange& r) { return Key{r.aStartDate, std::max(r.aStartDate, r.aEndDate), uid}; };
  auto old = aRanges.find(uid);
  std::optional<std::pair<unsigned short, Key>> oldKey, newKey;
  // Ranges of busy type 1 stay in aRanges but join no group and give no row. Keeping them lets a
  // later change of the type alone bring the range in with its stored times.
  if (old != aRanges.end() && old->second.nBusyType != 1) oldKey.emplace(old->second.nBusyType, keyOf(old->second));
  if (range && range->nBusyType != 1) newKey.emplace(range->nBusyType, keyOf(*range));

  // The rows of the groups that the old range lies in and that the new one
  // touches, and the spans they cover: afterwards the changed rows are the
  // groups inside those spans.
  Rows before;
  std::vector<std::tuple<unsigned short, DateTime, DateTime>> spans;
  auto note = [&](unsigned short type, Groups::const_iterator g) {
    kbu::OUString rowUid;
    Row row;
    RowOf(g->second, type, rowUid, row);
    before[rowUid] = row;
  };
  if (bStarted && oldKey) {
    Groups& groups = aGroups[oldKey->first];
    auto it = GroupOf(groups, oldKey->second);
    if (it != groups.end()) {
      note(oldKey->first, it);
      spans.emplace_back(oldKey->first, it->first, it->second.end);
    }
  }
  if (bStarted && newKey) {
    Groups& groups = aGroups[newKey->first];
    DateTime lo = newKey->second.start, hi = newKey->second.end;
    // Follows the same walk as AddToGroups, so it meets the groups that the new range would join,
    // and widens the span to cover them.
    for (auto it = groups.upper_bound(newKey->second.end); it != groups.begin();) {
      --it;
      if (it->second.end < newKey->second.start) break;
      note(newKey->first, it);
      lo = std::min(lo, it->first);
      hi = std::max(hi, it->second.end);
    }
    spans.emplace_back(newKey->first, lo, hi);
  }

  // Removal comes before adding: if both keys are equal, the opposite order would insert nothing
  // and then erase the range.
  if (oldKey) RemoveFromGroups(oldKey->first, oldKey->second);
  if (range)
    aRanges.insert_or_assign(uid, *range);
  else if (old != aRanges.end())
    aRanges.erase(old);
  if (newKey) AddToGroups(newKey->first, newKey->second);
  if (!bStarted) return;  // nothing is reported before the initial result

  Rows after;
  for (const auto& [type, lo, hi] : spans) {
    const Groups& groups = aGroups[type];
    // A split can leave several groups in the old span, and all of them are picked up here. Where
    // two spans overlap, the uid as map key keeps a row from being listed twice.
    for (auto it = groups.upper_bound(hi); it != groups.begin();) {
      --it;
      if (it->second.end < lo) break;
      kbu::OUString rowUid;
      Row row;
      RowOf(it->second, type, rowUid, row);
      after[rowUid] = row;
    }
  }
  CxMappedPropertyList<CxPropertySetUpdate> list;
  Report(before, after, list);
  if (list.Count() && GetListener()) Deliver(list);
}

void CxBusyRangeQuery::AppendRow(CxMappedPropertyList<CxPropertySetUpdate>& list, const kbu::OUString& uid,
                                 const Row& row, unsigned short type) const {
  CxPropertySetUpdate* entry = list.Append();
  if (!entry) return;
  entry->aUid = uid;
  entry->nType = type;
  // A removed row carries only its uid and type, without values.
  if (type == CxRowRemoved) return;
  CxBusyRange range;
  range.aUid = uid;
  range.aStartDate = row.start;
  range.aEndDate = row.end;
  range.nBusyType = row.type;
  range.GetPropertyValues(entry->aValues, &aRowNames);
}

// Lists removals first, then insertions, then modifications, so a uid that is removed and inserted
// again is gone before it comes back.
void CxBusyRangeQuery::Report(const Rows& before, const Rows& after,
                              CxMappedPropertyList<CxPropertySetUpdate>& list) const {
  // A row whose merged flag flips is replaced instead of modified. If 9-11 grows to 9-12 by
  // joining 10-12, it is removed and inserted; if the group then grows to 13, the flag stays set
  // and the row is modified.
  auto same = [](const Row& a, const Row& b) { return a.merged == b.merged; };
  std::vector<std::pair<kbu::OUString, const Row*>> inserted, modified;
  for (const auto& [uid, row] : before) {
    auto it = after.find(uid);
    if (it == after.end() || !same(row, it->second)) AppendRow(list, uid, row, CxRowRemoved);
  }
  for (const auto& [uid, row] : after) {
    auto it = before.find(uid);
    if (it == before.end() || !same(row, it->second))
      inserted.emplace_back(uid, &row);
    else if (row.start != it->second.start || row.end != it->second.end || row.type != it->second.type)
      modified.emplace_back(uid, &row);
  }
  // Inserted rows go out with the latest start first, and the uid settles ties so that the order
  // is fixed.
  std::sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) {
    return a.second->start != b.second->start ? a.second->start > b.second->start : a.first < b.first;
  });
  for (const auto& [uid, row] : inserted) AppendRow(list, uid, *row, CxRowInserted);
  for (const auto& [uid, row] : modified) AppendRow(list, uid, *row, CxRowModified);
}

void CxBusyRangeQuery::EventInserted(CxEvent*, const kbu::OUString& uid, const CxPropertyValueList& values) {
  CxBusyRange range;
  range.CopyFrom(values, uid);
  Change(uid, range);
}

void CxBusyRangeQuery::EventRemoved(CxEvent*, const kbu::OUString& uid) {
  if (aRanges.count(uid)) Change(uid, std::nullopt);
}

void CxBusyRangeQuery::EventModified(CxEvent*, const kbu::OUString& uid, const CxPropertyValueList& values) {
  auto it = aRanges.find(uid);
  if (it == aRanges.end()) return;
  // Starts from the stored range because the values may name only some of the properties.
  CxBusyRange range = it->second;
  range.CopyFrom(values, uid);
  Change(uid, range);
}

void CxBusyRangeQuery::StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) {
  // Holds the container's shared lock from the inner scan to the delivery.
  const std::unique_ptr<CxObjectIterator> lock(pAccess->CreateObjectIterator(CxPropertySetQuery()));
  CxMappedPropertyList<CxPropertySetUpdate> inner;
  // The events arrive through the listener set in the constructor and fill aGroups by way of
  // Change; the list passed here is not read.
  pInner->StartQuery(inner);
  Rows all;
  for (const auto& [type, groups] : aGroups)
    for (const auto& [start, group] : groups) {
      kbu::OUString uid;
      Row row;
      RowOf(group, type, uid, row);
      all[uid] = row;
    }
  // Compared with no rows at all, every group's row comes out as inserted.
  Report(Rows(), all, list);
  if (GetListener()) {
    list.Append()->nType = CxRowEndOfResult;
    Deliver(list);
  }
  // Set only after the initial result is out, so that changes made during the scan are not
  // reported a second time.
  bStarted = true;
}
