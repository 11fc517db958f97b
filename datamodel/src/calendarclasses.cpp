// The class objects of the calendar's object classes, created when the module
// is loaded in this fixed order (definition order within this unit), which
// registers their names:
//   CxPropertySetReference, CxParticipant, CxRecurrence, CxTimeModifier,
//   CxTimeZoneInfo, CxAttachment, CxLink, CxReminderAttach, CxReminder,
//   CxReference, CxAccessRights, CxResource, CxClientResource, CxGroup,
//   CxTimeZone, CxTemplate, CxScheduleItem, CxEvent, CxProtocolEvent, CxTask,
//   CxProtocolTask, CxSyncCategoryMapping, CxSyncHHCategory, CxSyncMetaInfo,
//   CxSyncPrefs, CxSyncPilotInfo.
// The second argument is each class's own version; a class's effective
// version adds its base class's when the class is first used.

#include "datamodel/calendarclasses.h"

#include "datamodel/event.h"
#include "datamodel/group.h"
#include "datamodel/itemlinks.h"
#include "datamodel/itemtemplate.h"
#include "datamodel/participant.h"
#include "datamodel/recurrence.h"
#include "datamodel/reminder.h"
#include "datamodel/resource.h"
#include "datamodel/scheduleitem.h"
#include "datamodel/syncmetainfo.h"
#include "datamodel/task.h"
#include "datamodel/timemodifier.h"
#include "datamodel/timezone.h"
#include "datamodel/timezoneinfo.h"

#define CX_CLASS_OBJECT(T, version) CxObjectClass<T> T::aClass(kbu::OUString(u## #T), version)

CX_CLASS_OBJECT(CxPropertySetReference, 0);
CX_CLASS_OBJECT(CxParticipant, 3);
CX_CLASS_OBJECT(CxRecurrence, 199805051);
CX_CLASS_OBJECT(CxTimeModifier, 0);
CX_CLASS_OBJECT(CxTimeZoneInfo, 2);
CX_CLASS_OBJECT(CxAttachment, 0);
CX_CLASS_OBJECT(CxLink, 1);
CX_CLASS_OBJECT(CxReminderAttach, 2);
CX_CLASS_OBJECT(CxReminder, 199804215);
CX_CLASS_OBJECT(CxReference, 1);
CX_CLASS_OBJECT(CxAccessRights, 0);
CX_CLASS_OBJECT(CxResource, 199809304);
CX_CLASS_OBJECT(CxClientResource, 2);
CX_CLASS_OBJECT(CxGroup, 0);
CX_CLASS_OBJECT(CxTimeZone, 0);
CX_CLASS_OBJECT(CxTemplate, 0);
CX_CLASS_OBJECT(CxScheduleItem, 6);
CX_CLASS_OBJECT(CxEvent, 199809303);
CX_CLASS_OBJECT(CxProtocolEvent, 1);
CX_CLASS_OBJECT(CxTask, 199805041);
CX_CLASS_OBJECT(CxProtocolTask, 0);
CX_CLASS_OBJECT(CxSyncCategoryMapping, 0);
CX_CLASS_OBJECT(CxSyncHHCategory, 0);
CX_CLASS_OBJECT(CxSyncMetaInfo, 0);
CX_CLASS_OBJECT(CxSyncPrefs, 199805271);
CX_CLASS_OBJECT(CxSyncPilotInfo, 0);

void CxRegisterCalendarClasses() {}
