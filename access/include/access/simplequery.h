// CxSimpleQuery: the live query over one access of the access chain (access
// path "Rights"), and CxTimeConverterQuery, the same over the client layer
// ("Client.Rights"), which re-sends its result after a session time-zone
// change.
//
// The query reads records only through its access: for each record the
// deciding properties (those its conditions and term read), and the output
// properties for the rows it reports. It listens to the access from its first
// StartQuery on, and it ignores changes until its initial scan has begun.
//
// Consistency with concurrent writers: the initial scan holds the access's
// iterator, and with it the container's read lock, from its first record to
// the delivery of the list ending in the type-4 row; the container sends
// changes under its exclusive lock. So a record created, changed or removed
// around the scan is either already in the initial result or reported after
// the type-4 row, exactly once.
//
// Failure: a term that fails to evaluate while a change is being reported
// (CxRuntimeException) counts as "does not fit" for this query; the change
// goes on to the other listeners. In the initial scan the exception passes to
// the caller of StartQuery. A scan whose job is cancelled (CxJobCanceled)
// stops: nothing is handed to the listener, no type-4 row is added, and the
// query reports nothing more.
//
// Thread safety: see CxQuery. The access must outlive the query.
#pragma once

#include <atomic>
#include <memory>
#include <unordered_set>

#include "access/compiledterm.h"
#include "access/evaluator.h"
#include "access/query.h"
#include "objectmodel/objectaccess.h"

class CxSimpleQuery : public CxQuery, public ICxModifiedListener {
 public:
  // `query` has its condition names translated through `access`, `names`
  // (the output names; empty asks for every property) too. Compiles the term
  // when it has a function name; throws CxCompileException.
  CxSimpleQuery(ICxObjectAccess* access, CxPropertyNameList names, const CxPropertySetQuery& query);
  ~CxSimpleQuery() override;

  void StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) override;

  void ObjectModified(CxContainerObject* oldRecord, CxContainerObject* record, const CxPropertyValueList& oldValues,
                      const CxPropertyValueList& newValues) override;
  void ObjectCreated(CxContainerObject* record) override;
  void ObjectRemoved(CxContainerObject* record) override;

 protected:
  // Clears the result and scans again into `list`; with `voidFirst` a list
  // holding one type-5 row goes to the listener first, under the same lock.
  void Scan(CxMappedPropertyList<CxPropertySetUpdate>& list, bool voidFirst);
  // Stops listening to the access; the most derived destructor calls it first
  // so that no change reaches a partly destroyed query.
  void Detach();

 private:
  enum class State { Waiting, Live, Canceled };

  // The deciding values of `record`, read through the access.
  void ReadDecidingValues(const CxContainerObject* record, CxPropertyValueList& values) const;
  // Appends a row of `type` for `record` with its output values.
  void AppendRow(CxMappedPropertyList<CxPropertySetUpdate>& list, const CxContainerObject* record,
                 unsigned short type) const;
  bool Fits(const CxContainerObject* record, const CxPropertyValueList& values);
  // Fits, with an evaluation error counting as a miss.
  bool FitsQuietly(const CxContainerObject* record, const CxPropertyValueList& values);
  bool DecidingChanged(const CxPropertyValueList& newValues) const;
  bool IsOutputName(unsigned short handle) const;
  void SendRow(const kbu::OUString& uid, unsigned short type, const CxPropertyValueList* values);

  ICxObjectAccess* pAccess;  // not owned
  CxPropertySetQuery aQuery;
  CxPropertyNameList aDecidingNames;
  CxPropertyNameList aOutputNames;
  CxEvaluator aEvaluator;                          // before the term, which uses its functions
  std::unique_ptr<CxCompiledTerm> pCompiledTerm;  // null without a term
  std::unordered_set<kbu::OUString> aResultSet;   // uids of the rows now in the result
  bool bListening = false;
  std::atomic<State> eState{State::Waiting};
};

class CxTimeConverterQuery : public CxSimpleQuery {
 public:
  CxTimeConverterQuery(ICxObjectAccess* access, CxPropertyNameList names, const CxPropertySetQuery& query)
      : CxSimpleQuery(access, std::move(names), query) {}
  ~CxTimeConverterQuery() override { Detach(); }

  // The access already converts into the new zone: sends [type 5], then the
  // whole result again ending in type 4 (also for the same zone).
  void SetTimeZone(CxTimeZone* zone) override;
};
