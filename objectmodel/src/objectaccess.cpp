/*
 * Supplies shared parts of object access: a record's leading uid, handles for queries, listener
 * registration and the cancelling of equal entries in two value lists. The pieces keep no common
 * state.
 */
#include "objectmodel/objectaccess.h"

#include "objectmodel/containerobject.h"

unsigned char ICxObjectAccess::GetUidOfLeadingObject(const CxContainerObject* record, kbu::OUString& uid) {
  uid = record->aUid;
  return 1;
}

void ICxObjectAccess::TranslatePropertyQueries(CxMappedPropertyList<CxPropertyQuery>& queries) const {
  // A query is a name with an operator and a value: its name translates like
  // a name list's, through this access's own translation.
  CxPropertyNameList names;
  for (unsigned short i = 0; i < queries.Count(); ++i) {
    CxPropertyName* name = names.Append();
    if (!name) break;
    name->aPropertyName = queries.GetObject(i)->aPropertyName;
    name->nHandle = queries.GetObject(i)->nHandle;
  }
  TranslatePropertyNames(names);
  // Results are matched by position, so the translation must keep the order of the names. The
  // bound is names.Count(), which is smaller than the query count if an Append failed.
  for (unsigned short i = 0; i < names.Count(); ++i) queries.GetObject(i)->nHandle = names.GetObject(i)->nHandle;
}

void CxModifiedListenerList::AddModifiedListener(ICxModifiedListener* listener) { Append(listener); }

void CxModifiedListenerList::RemoveModifiedListener(ICxModifiedListener* listener) {
  // Going backwards keeps removals from shifting entries not yet visited; a listener added twice
  // is removed twice.
  for (uint16_t i = Count(); i-- > 0;)
    if (GetObject(i) == listener) Remove(i);
}

void RemoveEqualProperties(CxPropertyValueList& a, CxPropertyValueList& b) {
  for (unsigned short i = a.Count(); i-- > 0;) {
    const CxPropertyValue* entry = a.GetObject(i);
    for (unsigned short j = b.Count(); j-- > 0;) {
      const CxPropertyValue* other = b.GetObject(j);
      if (other->nHandle == entry->nHandle && other->aValue == entry->aValue) {
        // Each entry cancels one partner only: two equal entries in `a` against one in `b` leave
        // one in `a`. The loop has to end here, as `entry` is no longer in the list.
        a.DeleteObject(i);
        b.DeleteObject(j);
        break;
      }
    }
  }
}
