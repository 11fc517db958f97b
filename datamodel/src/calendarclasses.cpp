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

#include "datamodel/recurrence.h"
#include "datamodel/timemodifier.h"
#include "datamodel/timezone.h"
#include "datamodel/timezoneinfo.h"

CxObjectClass<CxRecurrence> CxRecurrence::aClass(kbu::OUString(u"CxRecurrence"), 199805051);
CxObjectClass<CxTimeModifier> CxTimeModifier::aClass(kbu::OUString(u"CxTimeModifier"), 0);
CxObjectClass<CxTimeZoneInfo> CxTimeZoneInfo::aClass(kbu::OUString(u"CxTimeZoneInfo"), 2);
CxObjectClass<CxTimeZone> CxTimeZone::aClass(kbu::OUString(u"CxTimeZone"), 0);
