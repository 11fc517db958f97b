// CxPropertyFilter: the rewriting of value and name lists that a filter layer
// (CxPropertyFilterAccess, accesslayers.h) applies to everything passing it.
//
// Pre-filters sit next to the record container: they add computed
// properties on reads and keep derived values up to date on writes. Outer
// filters sit above the rights layer: they convert date-times between the
// session time zone and the item's zone and fill the defaults of new items.
//
// A read runs CreateContext, PreFilterReadNames (before the inner read),
// PostFilterReadValues (after it) and deletes the context. A change
// notification runs PostFilterReadValues alone with a fresh context and no
// name list.
//
// Records are read directly: callers read under the container's lock (a scan
// holds it shared, a notification exclusively) or are the container's one
// serialised writer. Records of other containers (the owner's resource, the
// zones) are read through those containers' locked operations.
//
// Failure: filters report nothing; what they cannot do they leave undone.
//
// Thread safety: a filter has no lock; its state is set at construction,
// except the session zone (atomic). Several jobs of one data view may use a
// filter at once.
#pragma once

#include <memory>

class CxContainerObject;
class CxPropertyNameList;
class CxPropertyValueList;
class CxTimeZone;

// The flags of one read: which computed properties were asked for. A filter
// uses as many as it needs; CreateContext sets them all.
struct CxPropertyFilterContext {
  bool aFlags[3] = {true, true, true};
};

class CxPropertyFilter {
 public:
  CxPropertyFilter() = default;
  CxPropertyFilter(const CxPropertyFilter&) = delete;
  CxPropertyFilter& operator=(const CxPropertyFilter&) = delete;
  virtual ~CxPropertyFilter() = default;

  // A new context for one read, every flag set.
  virtual std::unique_ptr<CxPropertyFilterContext> CreateContext();
  // Rewrites the values of a write to `object`; a null object means a new
  // record (written with mode 1).
  virtual void FilterWriteProperties(const CxContainerObject* object, CxPropertyValueList& values, short mode) = 0;
  // Rewrites the names of a read before the inner read.
  virtual void PreFilterReadNames(CxPropertyFilterContext& context, const CxContainerObject* object,
                                  CxPropertyNameList& names) = 0;
  // Rewrites the values after the inner read; `names` is null for a change
  // notification.
  virtual void PostFilterReadValues(CxPropertyFilterContext& context, const CxContainerObject* object,
                                    CxPropertyValueList& values, const CxPropertyNameList* names) = 0;
  // Gives the filter's computed properties their handles.
  virtual void TranslatePropertyNames(CxPropertyNameList& names) = 0;
  // The session time zone (a record of the "TimeZones" container, may be
  // null); ignored unless the filter converts date-times.
  virtual void SetTimeZone(CxTimeZone* zone) = 0;
};
