// CxDateTimeRange: a closed interval of date-times and its comparisons;
// CxBusyRange: one row of the busy-range query (object class "CxBusyRange",
// never stored): "Uid", "StartDate", "EndDate", "BusyType".
//
// Ranges order by start, and of two ranges with one start the longer one
// comes first. Touching ranges overlap.
//
// Thread safety: plain values.
#pragma once

#include <cstdint>

#include "kbu/oustring.h"
#include "objectmodel/objectclass.h"
#include "objectmodel/ptrlists.h"
#include "tools/datetime.h"

class CxPropertyValueList;

class CxDateTimeRange {
 public:
  virtual ~CxDateTimeRange() = default;
  virtual const DateTime& GetStart() const = 0;
  virtual const DateTime& GetEnd() const = 0;

  // start <= d <= end
  bool IsRInBetween(const DateTime& d) const { return GetStart() <= d && d <= GetEnd(); }
  // Both ends of `b` lie in this range.
  bool IsRInBetween(const CxDateTimeRange& b) const { return IsRInBetween(b.GetStart()) && IsRInBetween(b.GetEnd()); }
  // start < d < end
  bool IsRRealInBetween(const DateTime& d) const { return GetStart() < d && d < GetEnd(); }
  bool IsRRealInBetween(const CxDateTimeRange& b) const {
    return IsRRealInBetween(b.GetStart()) && IsRRealInBetween(b.GetEnd());
  }
  // Overlapping or touching.
  bool IsROverlap(const CxDateTimeRange& b) const {
    return (b.GetStart() <= GetStart() && GetStart() <= b.GetEnd()) ||
           (GetStart() <= b.GetStart() && b.GetStart() <= GetEnd());
  }
  bool IsRRealOverlap(const CxDateTimeRange& b) const {
    return (b.GetStart() < GetStart() && GetStart() < b.GetEnd()) ||
           (GetStart() < b.GetStart() && b.GetStart() < GetEnd());
  }
  bool IsREqual(const CxDateTimeRange& b) const { return GetStart() == b.GetStart() && GetEnd() == b.GetEnd(); }
  bool IsRLower(const CxDateTimeRange& b) const {
    return GetStart() < b.GetStart() || (GetStart() == b.GetStart() && GetEnd() > b.GetEnd());
  }
  bool IsRGreater(const CxDateTimeRange& b) const {
    return GetStart() > b.GetStart() || (GetStart() == b.GetStart() && GetEnd() < b.GetEnd());
  }
  // 1 when x comes after y, -1 when before, 0 when equal (by start, then the
  // longer first).
  static int CompareR(const CxDateTimeRange& x, const CxDateTimeRange& y) {
    if (x.GetStart() > y.GetStart()) return 1;
    if (x.GetStart() < y.GetStart()) return -1;
    if (x.GetEnd() > y.GetEnd()) return -1;
    if (x.GetEnd() < y.GetEnd()) return 1;
    return 0;
  }
};

class CxBusyRange : public CxObject, public CxDateTimeRange {
  CX_OBJECT_CLASS(CxBusyRange, CxObject)
  const DateTime& GetStart() const override { return aStartDate; }
  const DateTime& GetEnd() const override { return aEndDate; }

  // Takes "StartDate", "EndDate" and "BusyType" from a value list of a
  // CxEvent (by that class's accessor positions), each only when present
  // with a value of its type, and sets "Uid" to `uid`.
  void CopyFrom(const CxPropertyValueList& values, const kbu::OUString& uid);

  kbu::OUString aUid;           // "Uid"
  DateTime aStartDate;          // "StartDate"
  DateTime aEndDate;            // "EndDate"
  unsigned short nBusyType = 0;  // "BusyType"
};

class CxBusyRangeList : public CxOwnedPtrList<CxBusyRange> {};
