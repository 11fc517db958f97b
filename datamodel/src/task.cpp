/*
 * Registers the properties of tasks and, for protocol tasks, the additional method number.
 */
#include "datamodel/task.h"

#include "objectmodel/basictypes.h"

void CxTask::InitClass(CxObjectClassBase* c) {
  // The four dates share this maybe-void type, so a task can lack a start, due, completion or
  // close date without a special date value standing for it.
  CxPropertyType* date = Date_GetPropertyType()->GetMaybeVoidPropertyType();
  CX_ADD_PROPERTY(c, CxTask, u"TaskState", nTaskState, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxTask, u"CompletionPercentage", nCompletionPercentage, UINT16_GetPropertyType());
  CX_ADD_PROPERTY(c, CxTask, u"StartDate", aStartDate, date);
  CX_ADD_PROPERTY(c, CxTask, u"DueDate", aDueDate, date);
  CX_ADD_PROPERTY(c, CxTask, u"CompletionDate", aCompletionDate, date);
  CX_ADD_PROPERTY(c, CxTask, u"CloseDate", aCloseDate, date);
}

void CxProtocolTask::InitClass(CxObjectClassBase* c) {
  CX_ADD_PROPERTY(c, CxProtocolTask, u"Method", nMethod, UINT16_GetPropertyType());
}
