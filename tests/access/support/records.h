// A record class and a recording query listener for the live-query tests.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "access/querylistener.h"
#include "objectmodel/containerobject.h"
#include "objectmodel/objectaccess.h"
#include "terms.h"

namespace cxtest {

// An event-like record: "Uid", "LastModified", then "Title", "StartDate",
// "EndDate", "Priority".
class TestEvent : public CxContainerObject {
  CX_OBJECT_CLASS(TestEvent, CxContainerObject)
  kbu::OUString aTitle;
  DateTime aStartDate;
  DateTime aEndDate;
  int32_t nPriority = 0;
};

// Values, names and a condition translated for the record class `c`.
CxPropertyValueList ValuesFor(const CxObjectClassBase& c, std::initializer_list<std::pair<const char*, CxAny>> entries);
CxPropertyNameList NamesFor(const CxObjectClassBase& c, std::initializer_list<const char*> names);
CxPropertyQuery ConditionFor(const CxObjectClassBase& c, const char* name, unsigned short op, const CxAny& value);

// Values translated for TestEvent.
CxPropertyValueList EventValues(std::initializer_list<std::pair<const char*, CxAny>> entries);
// Names translated for TestEvent.
CxPropertyNameList EventNames(std::initializer_list<const char*> names);
// A condition translated for TestEvent.
CxPropertyQuery Condition(const char* name, unsigned short op, const CxAny& value);
// A query of `flags` with these conditions (translated for TestEvent) and term.
CxPropertySetQuery Query(unsigned short flags, std::initializer_list<CxPropertyQuery> conditions,
                         const CxQueryTerm& term = CxQueryTerm());

std::string Utf8(const kbu::OUString& s);

// One row as the tests compare it: values by property name.
struct Row {
  std::string uid;
  unsigned short type = 0;
  std::map<std::string, CxAny> values;
};
using Rows = std::vector<Row>;
Rows ToRows(const CxMappedPropertyList<CxPropertySetUpdate>& list);

// The rows of a one-shot query (no end row): uid -> output values.
using Result = std::map<std::string, std::map<std::string, CxAny>>;

// Records every change list it is handed, and applies them to a model of the
// client's result, checking the row protocol. Thread-safe.
class RecordingListener : public ICxQueryListener {
 public:
  void UpdateQuery(const CxMappedPropertyList<CxPropertySetUpdate>& changes) override;

  std::vector<Rows> Lists() const;
  // The result as the client sees it after every list so far.
  Result Model() const;
  // Protocol violations seen so far (empty when none).
  std::vector<std::string> Errors() const;
  bool SawEndOfResult() const;

 private:
  mutable std::mutex aMutex;
  std::vector<Rows> aLists;
  Result aModel;
  std::vector<std::string> aErrors;
  bool bEnd = false;
};

// Throws one exception per call: ObxSystemException when `system`, else an
// IllegalArgumentException.
class ThrowingListener : public ICxQueryListener {
 public:
  explicit ThrowingListener(bool system) : bSystem(system) {}
  void UpdateQuery(const CxMappedPropertyList<CxPropertySetUpdate>& changes) override;
  int nCalls = 0;

 private:
  bool bSystem;
};

// Whether two values have the same type and equal contents.
bool SameValue(const CxAny& a, const CxAny& b);
// Differences between two results, as text (empty when equal).
std::string Diff(const Result& expected, const Result& actual);

}  // namespace cxtest
