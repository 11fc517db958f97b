// The platform's dates and times as component-model structures:
//   Date      Day, Month, Year (UINT16 each)
//   Time      Hours, Minutes, Seconds, HundredthSeconds (UINT16 each; a time
//             of day, so the sign of a negative duration does not travel)
//   DateTime  Day, Month, Year, Hours, Minutes, Seconds, HundredthSeconds
// The value memory is the platform object itself.
#pragma once

#include "obx/declare.h"
#include "tools/date.h"
#include "tools/datetime.h"
#include "tools/time.h"

OBX_DECLARE_TYPE(Date)
OBX_DECLARE_TYPE(Time)
OBX_DECLARE_TYPE(DateTime)
