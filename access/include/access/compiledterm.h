// Compiled query terms: the tree that CxEvaluator makes once from a
// CxQueryTerm and then evaluates for every record.
//
// A compiled term is either a function call (an evaluator and its argument
// terms) or a constant (no evaluator, a value). The evaluator belongs to the
// CxEvaluator that compiled the term, so a compiled term must not outlive it.
// A compiled term owns its arguments.
//
// Thread safety: none; a compiled term is used by the thread that uses its
// evaluator.
#pragma once

#include <cstdint>

#include "objectmodel/cxany.h"
#include "objectmodel/ptrlists.h"

class CxCompiledTerm;
class CxCompiledTermList;

// A function that a term may call. Each function evaluates its argument
// terms itself, in order, as far as it needs them.
class CxTermEvaluator {
 public:
  CxTermEvaluator() = default;
  CxTermEvaluator(const CxTermEvaluator&) = delete;
  CxTermEvaluator& operator=(const CxTermEvaluator&) = delete;

  // The call's result; throws CxRuntimeException (by pointer) for a wrong
  // number or type of arguments or a missing field or variable.
  virtual CxAny Evaluate(const CxCompiledTermList& arguments) = 0;
  virtual ~CxTermEvaluator() = default;
};

// An owning list of compiled terms; deleting a term deletes its arguments.
class CxCompiledTermList : public CxOwnedPtrList<CxCompiledTerm> {};

// An owning list of term evaluators.
class CxTermEvaluatorList : public CxOwnedPtrList<CxTermEvaluator> {};

class CxCompiledTerm {
 public:
  CxCompiledTerm() = default;
  CxCompiledTerm(const CxCompiledTerm&) = delete;
  CxCompiledTerm& operator=(const CxCompiledTerm&) = delete;

  // A call: what its evaluator answers for the arguments; a constant: a copy
  // of its value. Throws CxRuntimeException.
  CxAny Evaluate() const;

  CxTermEvaluator* pEvaluator = nullptr;  // not owned; null for a constant
  CxCompiledTermList aArguments;
  CxAny aValue;  // the constant
};
