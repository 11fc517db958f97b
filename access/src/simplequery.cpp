#include "access/simplequery.h"

#include "objectmodel/containerobject.h"
#include "objectmodel/objectcontainer.h"
#include "pyx/jobcancel.h"

CxSimpleQuery::CxSimpleQuery(ICxObjectAccess* access, CxPropertyNameList names, const CxPropertySetQuery& query)
    : pAccess(access), aQuery(query), aOutputNames(names) {
  // Deciding names: each condition's property once (by handle), last
  // condition first, then the names the term reads.
  const auto& conditions = aQuery.aQuery;
  for (uint16_t c = conditions.Count(); c-- > 0;) {
    const CxPropertyQuery& condition = *conditions.GetObject(c);
    bool known = false;
    for (uint16_t n = 0; n < aDecidingNames.Count() && !known; ++n)
      known = aDecidingNames.GetObject(n)->nHandle == condition.nHandle;
    if (known) continue;
    if (CxPropertyName* name = aDecidingNames.Append()) {
      name->nHandle = condition.nHandle;
      name->aPropertyName = condition.aPropertyName;
    }
  }
  if (!aQuery.aQueryTerm.aFunction.isEmpty()) {
    pCompiledTerm = std::make_unique<CxCompiledTerm>();
    aEvaluator.CompileTerm(aQuery.aQueryTerm, *pCompiledTerm);
    aEvaluator.AppendNames(*pCompiledTerm, aDecidingNames);
  }
  pAccess->TranslatePropertyNames(aDecidingNames);
}

CxSimpleQuery::~CxSimpleQuery() { Detach(); }

void CxSimpleQuery::Detach() {
  if (!bListening) return;
  bListening = false;
  pAccess->RemoveModifiedListener(this);
}

void CxSimpleQuery::StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) { Scan(list, false); }

void CxSimpleQuery::Scan(CxMappedPropertyList<CxPropertySetUpdate>& list, bool voidFirst) {
  if (eState == State::Canceled) return;
  // Changes that reach the query before the iterator holds the read lock are
  // ignored (the state is Waiting): the scan sees their result.
  if (!bListening) {
    pAccess->AddModifiedListener(this);
    bListening = true;
  }
  const std::unique_ptr<CxObjectIterator> records(pAccess->CreateObjectIterator(aQuery));
  eState = State::Waiting;
  aResultSet.clear();
  if (voidFirst) {
    CxMappedPropertyList<CxPropertySetUpdate> voidList;
    voidList.Append()->nType = CxRowResultVoid;
    Deliver(voidList);
  }
  CxPropertyValueList values;
  for (uint32_t count = 0; records->HasMoreElements(); ++count) {
    CxContainerObject* record = records->Next();
    values.Clear();
    ReadDecidingValues(record, values);
    const bool hit = Fits(record, values);
    if (hit) {
      aResultSet.insert(record->aUid);
      AppendRow(list, record, CxRowInserted);
    }
    if (((hit && count % 10 == 0) || count % 100 == 0) && CxJobCanceled()) {
      eState = State::Canceled;
      return;
    }
  }
  eState = State::Live;
  if (!GetListener()) return;
  list.Append()->nType = CxRowEndOfResult;
  Deliver(list);
}

void CxSimpleQuery::ReadDecidingValues(const CxContainerObject* record, CxPropertyValueList& values) const {
  if (!aDecidingNames.Count()) return;
  // A fresh copy per read: an access may edit the name list it is handed.
  CxPropertyNameList names(aDecidingNames);
  pAccess->GetProperties(record, names, values);
}

void CxSimpleQuery::AppendRow(CxMappedPropertyList<CxPropertySetUpdate>& list, const CxContainerObject* record,
                              unsigned short type) const {
  CxPropertySetUpdate* row = list.Append();
  if (!row) return;
  row->aUid = record->aUid;
  row->nType = type;
  if (type != CxRowInserted && type != CxRowModified) return;
  CxPropertyNameList names(aOutputNames);
  pAccess->GetProperties(record, names, row->aValues);
}

bool CxSimpleQuery::Fits(const CxContainerObject* record, const CxPropertyValueList& values) {
  return FitsQuery(record, values, aQuery.aQuery, aQuery.nType, pCompiledTerm.get(), &aEvaluator);
}

bool CxSimpleQuery::FitsQuietly(const CxContainerObject* record, const CxPropertyValueList& values) {
  try {
    return Fits(record, values);
  } catch (pyx::OBaseException* e) {
    if (!pyxMatchException(CxRuntimeException::classInfo(), e)) throw;
    pyxSalvageException(e);  // a term that cannot be evaluated for this record: a miss
    return false;
  }
}

bool CxSimpleQuery::DecidingChanged(const CxPropertyValueList& newValues) const {
  for (uint16_t v = 0; v < newValues.Count(); ++v) {
    const unsigned short handle = newValues.GetObject(v)->nHandle;
    for (uint16_t n = 0; n < aDecidingNames.Count(); ++n)
      if (aDecidingNames.GetObject(n)->nHandle == handle) return true;
  }
  return false;
}

bool CxSimpleQuery::IsOutputName(unsigned short handle) const {
  if (!aOutputNames.Count()) return true;
  for (uint16_t n = 0; n < aOutputNames.Count(); ++n)
    if (aOutputNames.GetObject(n)->nHandle == handle) return true;
  return false;
}

void CxSimpleQuery::SendRow(const kbu::OUString& uid, unsigned short type, const CxPropertyValueList* values) {
  CxMappedPropertyList<CxPropertySetUpdate> list;
  CxPropertySetUpdate* row = list.Append();
  row->aUid = uid;
  row->nType = type;
  if (values) row->aValues = *values;
  Deliver(list);
}

void CxSimpleQuery::ObjectCreated(CxContainerObject* record) {
  if (eState != State::Live) return;
  CxPropertyValueList values;
  ReadDecidingValues(record, values);
  const bool fits = FitsQuietly(record, values);
  const bool member = aResultSet.count(record->aUid) != 0;
  if (!fits && !member) return;
  CxMappedPropertyList<CxPropertySetUpdate> list;
  if (!fits) {
    // A revived record that was already a row (a query that lets removed
    // records fit) and no longer fits.
    aResultSet.erase(record->aUid);
    AppendRow(list, record, CxRowRemoved);
  } else {
    // A revived member gets all its output values: its old ones were
    // overlaid with the creator's.
    aResultSet.insert(record->aUid);
    AppendRow(list, record, member ? CxRowModified : CxRowInserted);
  }
  Deliver(list);
}

void CxSimpleQuery::ObjectRemoved(CxContainerObject* record) {
  if (eState != State::Live) return;
  if (aResultSet.erase(record->aUid)) SendRow(record->aUid, CxRowRemoved, nullptr);
}

void CxSimpleQuery::ObjectModified(CxContainerObject*, CxContainerObject* record, const CxPropertyValueList&,
                                   const CxPropertyValueList& newValues) {
  if (eState != State::Live) return;
  const bool member = aResultSet.count(record->aUid) != 0;
  bool fits = member;
  if (DecidingChanged(newValues)) {
    if (member && (aQuery.nType & CxQueryAllMode) && !pCompiledTerm) {
      // Every condition held on the old values; only the changed ones can
      // fail now.
      fits = FitsQuietly(record, newValues);
    } else {
      // Any-mode members too: a condition may still hold on an unchanged
      // property, so all deciding values are read again.
      CxPropertyValueList values;
      ReadDecidingValues(record, values);
      fits = FitsQuietly(record, values);
    }
  }
  if (!member && fits) {
    aResultSet.insert(record->aUid);
    CxMappedPropertyList<CxPropertySetUpdate> list;
    AppendRow(list, record, CxRowInserted);
    Deliver(list);
  } else if (member && !fits) {
    aResultSet.erase(record->aUid);
    SendRow(record->aUid, CxRowRemoved, nullptr);
  } else if (member) {
    CxPropertyValueList changed;
    for (uint16_t v = newValues.Count(); v-- > 0;) {
      const CxPropertyValue& value = *newValues.GetObject(v);
      if (IsOutputName(value.nHandle)) changed.Append(value);
    }
    if (changed.Count()) SendRow(record->aUid, CxRowModified, &changed);
  }
}

void CxTimeConverterQuery::SetTimeZone(CxTimeZone*) {
  CxMappedPropertyList<CxPropertySetUpdate> list;
  Scan(list, true);
}
