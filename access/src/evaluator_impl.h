// CxEvaluator_Impl: the function table, the variables bound by "select" and
// the current record values behind CxEvaluator.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "access/evaluator.h"
#include "kbu/oustring.h"
#include "objectmodel/cxany.h"

class CxEvaluator_Impl {
 public:
  using Function = CxAny (CxEvaluator_Impl::*)(const CxCompiledTermList&);

  // Registers the eight functions: "count", "select", "not", "field",
  // "condition", "and", "or", "var".
  CxEvaluator_Impl();
  CxEvaluator_Impl(const CxEvaluator_Impl&) = delete;
  CxEvaluator_Impl& operator=(const CxEvaluator_Impl&) = delete;

  void SetPropertyValueList(const CxPropertyValueList* values) { pValues = values; }
  void CompileTerm(const CxQueryTerm& term, CxCompiledTerm& compiled);
  CxAny EvaluateTerm(const CxCompiledTerm& term) {
    nCalls = 0;
    return term.Evaluate();
  }
  // Counts one function call of the evaluation under way; throws
  // CxRuntimeException past kMaxCalls.
  void CountCall();
  void AppendNames(const CxCompiledTerm& term, CxPropertyNameList& names);

  // The function of that name, null when none.
  CxTermEvaluator* FindEvaluator(const kbu::OUString& name) const;
  // Adds a function; the table owns it. A name already present keeps its
  // first function (and `evaluator` is deleted).
  void AddEvaluator(const kbu::OUString& name, CxTermEvaluator* evaluator);

  CxAny Count(const CxCompiledTermList& args);
  CxAny Select(const CxCompiledTermList& args);
  CxAny Not(const CxCompiledTermList& args);
  CxAny Field(const CxCompiledTermList& args);
  CxAny Condition(const CxCompiledTermList& args);
  CxAny And(const CxCompiledTermList& args);
  CxAny Or(const CxCompiledTermList& args);
  CxAny Variable(const CxCompiledTermList& args);

 private:
  friend class CxVariableBinding;

  std::unordered_map<kbu::OUString, std::unique_ptr<CxTermEvaluator>> aFunctions;
  std::unordered_map<kbu::OUString, CxAny> aVariables;
  // Function calls one evaluation may make: nested "select"s multiply their
  // lists' lengths, and a client's term must not hold a writer's job for
  // long. Enough for a few calls per element of the longest list.
  static constexpr uint32_t kMaxCalls = 1000000;
  uint32_t nCalls = 0;
  const CxPropertyValueList* pValues = nullptr;  // not owned
  CxTermEvaluator* pField = nullptr;             // the "field" entry of the table
};

// A function of the table: a member function of one CxEvaluator_Impl.
class CxFunctionTermEvaluator : public CxTermEvaluator {
 public:
  CxFunctionTermEvaluator(CxEvaluator_Impl::Function function, CxEvaluator_Impl& impl)
      : pFunction(function), rImpl(impl) {}
  CxAny Evaluate(const CxCompiledTermList& arguments) override {
    rImpl.CountCall();
    return (rImpl.*pFunction)(arguments);
  }

 private:
  CxEvaluator_Impl::Function pFunction;
  CxEvaluator_Impl& rImpl;
};
