// The class objects of the query row classes, created when the module is
// loaded in this fixed order: CxBusyDayInfo, CxReminderInfo, CxBusyRange.

#include "access/busydaysquery.h"
#include "access/busyrange.h"
#include "access/reminderquery.h"

#define CX_CLASS_OBJECT(T, version) CxObjectClass<T> T::aClass(kbu::OUString(u## #T), version)

CX_CLASS_OBJECT(CxBusyDayInfo, 0);
CX_CLASS_OBJECT(CxReminderInfo, 0);
CX_CLASS_OBJECT(CxBusyRange, 0);
