// CxResourcePreFilter: the pre-filter of the "Resources" chain. Reads that
// ask for "CalendarURL" (handle 404; always in a change notification) get
// the calendar URL of the record's "Login" on this server appended; writes of
// "CalendarURL" are dropped. A name list that asked only for "CalendarURL"
// reads nothing else.
//
// Thread safety: see propertyfilter.h.
#pragma once

#include "access/propertyfilter.h"

class ICxCalendarService;

class CxResourcePreFilter : public CxPropertyFilter {
 public:
  // `service` is not owned.
  explicit CxResourcePreFilter(ICxCalendarService& service) : rService(service) {}

  void FilterWriteProperties(const CxContainerObject* object, CxPropertyValueList& values, short mode) override;
  void PreFilterReadNames(CxPropertyFilterContext& context, const CxContainerObject* object,
                          CxPropertyNameList& names) override;
  void PostFilterReadValues(CxPropertyFilterContext& context, const CxContainerObject* object,
                            CxPropertyValueList& values, const CxPropertyNameList* names) override;
  // "CalendarURL" 404.
  void TranslatePropertyNames(CxPropertyNameList& names) override;
  void SetTimeZone(CxTimeZone*) override {}

 private:
  ICxCalendarService& rService;
};
