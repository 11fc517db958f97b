// Date arithmetic on the yearly day rules of time-zone transitions.
#pragma once

#include "datamodel/tzimport.h"
#include "tools/date.h"

namespace cxtz {

// The date on which `rule` falls in `year`, as a yearly recurrence expands
// it; may lie in a neighbouring month (Types 20 and 21) or be invalid (day
// 30 of February).
Date DateOfRuleInYear(const CxTZDayRule& rule, uint16_t year);

// Moves `rule` by `days` (-1 or +1) so that, in every year, it falls that
// many days from where it fell before. False, with `rule` unchanged, when
// the recurrence forms cannot say so (a move whose result depends on the
// length of February, an unknown Type or Month).
bool ShiftDayRule(CxTZDayRule& rule, int days);

}  // namespace cxtz
