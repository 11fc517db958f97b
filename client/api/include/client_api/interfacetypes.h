// Builds every reflection of the program's interface types in the order of
// module start: CxAny, CxPropertyName, CxPropertyValue, CxPropertySetUpdate,
// CxPropertyInfo, XQueryListener (with its key), CxQueryTerm,
// CxPropertyQuery, CxPropertySetQuery; the class-info records and
// descriptors of AccessDeniedException and ContainerNotExistsException; then
// XRemoteScheduleDataView, XSynchronizeCallback, XScheduleDataView,
// XRemoteScheduleDataViewManager, XPilotConfigDialog and XAddressBookFields
// with their keys; and registers the six list conversions. Every reflection
// is also built on its first use; calling this at start-up, before threads
// run, makes the later calls read-only. Calling it again does nothing.
#pragma once

#include "client_api/exceptions.h"
#include "client_api/structures.h"
#include "client_api/xfurtherinterfaces.h"
#include "client_api/xquerylistener.h"
#include "client_api/xremotescheduledataview.h"

void CxRegisterInterfaceTypes();
