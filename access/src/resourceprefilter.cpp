/*
 * Supplies CalendarURL as a computed property of resources, built from the login on reading and
 * dropped from writes. TranslatePropertyNames gives the name its handle, by which the other
 * methods recognise it. PreFilterReadNames takes it out of the request and notes that in
 * aFlags[0]; PostFilterReadValues needs the same context to append the value.
 */
#include "access/resourceprefilter.h"

#include "access/accessmode.h"
#include "access/calendarservice.h"
#include "chainvalues.h"
#include "datamodel/resource.h"

using namespace cxchain;

namespace {
const kbu::OUString kCalendarURL(u"CalendarURL");
}

void CxResourcePreFilter::FilterWriteProperties(const CxContainerObject*, CxPropertyValueList& values, short) {
  RemoveHandle(values, CxHandleCalendarURL);
}

void CxResourcePreFilter::PreFilterReadNames(CxPropertyFilterContext& context, const CxContainerObject*,
                                             CxPropertyNameList& names) {
  context.aFlags[0] = RemoveNameHandle(names, CxHandleCalendarURL);
}

void CxResourcePreFilter::PostFilterReadValues(CxPropertyFilterContext& context, const CxContainerObject* object,
                                               CxPropertyValueList& values, const CxPropertyNameList*) {
  // Records that are not resources get no value, even when the name was requested.
  if (!context.aFlags[0] || !object || !object->GetClass().IsDerivedOf(CxResource::StaticGetClass())) return;
  const CxResource& resource = *static_cast<const CxResource*>(object);
  AppendValue(values, kCalendarURL, CxHandleCalendarURL, MakeUString(CxLocalCalendarURL(rService, resource.aLogin)));
}

void CxResourcePreFilter::TranslatePropertyNames(CxPropertyNameList& names) {
  SetHandles(names, kCalendarURL, CxHandleCalendarURL);
}
