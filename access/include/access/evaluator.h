// CxEvaluator: compiles query terms, names the properties they read and
// evaluates them against the property values of one record at a time.
//
// Functions a term may call (each checks its arguments when evaluated):
//   "count"(list)                         INT16 number of entries
//   "select"(name, objects, var, cond)    list of the named property's values
//                                         of the elements for which cond,
//                                         with var bound to that value, is TRUE
//   "not"(BOOL)                           BOOL
//   "field"(name)                         the current record's value of name
//   "condition"(value, INT32 op, operand) BOOL: the value type's FitsCondition
//                                         with the low 16 bits of op
//   "and"(BOOL...), "or"(BOOL...)         BOOL; stop at the deciding argument
//   "var"(name)                           the bound variable's value
// A value is UString, BOOL, INT16 or INT32 only when its type is exactly that
// built-in type (an optional or a list of it is not).
//
// Failure: compiling throws CxCompileException for a function name that is
// not in the table, anywhere in the tree; evaluating throws
// CxRuntimeException for a wrong number or type of arguments and for a
// missing field or variable, and for an evaluation that would make more than
// a million function calls (nested "select"s multiply the lengths of their
// lists). Both are platform exceptions without text,
// thrown by pointer (pyxThrow). After a failed evaluation the evaluator is as
// it was before it: every variable bound during the evaluation is unbound
// again.
//
// Thread safety: none; an evaluator belongs to one query and is used by one
// thread at a time.
#pragma once

#include <memory>

#include "access/compiledterm.h"
#include "pyx/exception.h"

class CxEvaluator_Impl;
class CxPropertyNameList;
class CxPropertyValueList;
class CxQueryTerm;

class CxCompileException : public pyx::OBaseException {
 public:
  CxCompileException() = default;
  static const pyx::OClassInfo& classInfo();
  const pyx::OClassInfo& getClassInfo() const override { return classInfo(); }
  CxCompileException* clone() const override { return new CxCompileException(*this); }

 protected:
  CxCompileException(const CxCompileException&) = default;
};

class CxRuntimeException : public pyx::OBaseException {
 public:
  CxRuntimeException() = default;
  static const pyx::OClassInfo& classInfo();
  const pyx::OClassInfo& getClassInfo() const override { return classInfo(); }
  CxRuntimeException* clone() const override { return new CxRuntimeException(*this); }

 protected:
  CxRuntimeException(const CxRuntimeException&) = default;
};

class CxEvaluator {
 public:
  CxEvaluator();
  ~CxEvaluator();
  CxEvaluator(const CxEvaluator&) = delete;
  CxEvaluator& operator=(const CxEvaluator&) = delete;

  // The values "field" reads (not owned; the caller keeps them alive while it
  // evaluates). Null until set.
  void SetPropertyValueList(const CxPropertyValueList* values);
  // Fills `compiled` (expected empty) from `term`: the top term is a call; an
  // argument whose "Value" is not void is a constant, whatever its
  // "Function". Throws CxCompileException; `compiled` then holds a part of the
  // tree and is only fit to be destroyed.
  void CompileTerm(const CxQueryTerm& term, CxCompiledTerm& compiled);
  // Throws CxRuntimeException.
  CxAny EvaluateTerm(const CxCompiledTerm& term);
  // Appends, once each and untranslated, the names of every "field" call
  // whose argument is a constant UString; arguments are visited last first.
  void AppendNames(const CxCompiledTerm& term, CxPropertyNameList& names);

 private:
  std::unique_ptr<CxEvaluator_Impl> pImpl;
};
