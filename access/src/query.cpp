/*
 * Tests a record's values against a query's conditions and optional compiled term, and passes
 * result lists to the listener. FitsQuery works on its arguments alone, so a derived query can
 * test different condition lists in stages.
 */
#include "access/query.h"

#include "access/evaluator.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/containerobject.h"
#include "obx/exceptions.h"

void CxQuery::SetTimeZone(CxTimeZone*) {}

bool CxQuery::FitsQuery(const CxContainerObject* record, const CxPropertyValueList& values,
                        const CxMappedPropertyList<CxPropertyQuery>& conditions, unsigned short flags,
                        const CxCompiledTerm* term, CxEvaluator* evaluator) {
  if (!(flags & CxQueryRemovedMayFit) && record->bRemoved) return false;
  const bool allMode = (flags & CxQueryAllMode) != 0;
  for (uint16_t c = conditions.Count(); c-- > 0;) {
    const CxPropertyQuery& condition = *conditions.GetObject(c);
    // A condition without a handle, or with one that no value carries, decides nothing.
    if (condition.nHandle == CxNoPosition) continue;
    for (uint16_t v = values.Count(); v-- > 0;) {
      const CxPropertyValue& value = *values.GetObject(v);
      if (value.nHandle != condition.nHandle) continue;
      // A value the session may not read fits no condition, negated ones
      // included.
      const bool fits = !value.aValue.IsHidden() && value.aValue.GetType()->FitsCondition(
                                                        value.aValue.GetValue(), condition.nOperator, condition.aValue);
      // In all mode the first miss settles the test as false; otherwise the first fit settles it
      // as true.
      if (fits != allMode) return fits;
    }
  }
  if (!term) return allMode;
  evaluator->SetPropertyValueList(&values);
  const CxAny result = evaluator->EvaluateTerm(*term);
  // A term result of another type than BOOL counts as false.
  if (result.GetType() != BOOL_GetPropertyType() || !*static_cast<const unsigned char*>(result.GetValue()))
    return false;
  return allMode;
}

void CxQuery::Deliver(const CxMappedPropertyList<CxPropertySetUpdate>& list) const {
  if (!xListener) return;
  try {
    xListener->UpdateQuery(list);
  } catch (pyx::OBaseException* e) {
    // Other exceptions pass on to the caller.
    if (!pyxMatchException(ObxSystemException::classInfo(), e)) throw;
    pyxSalvageException(e);  // dropped: the list counts as delivered
  }
}
