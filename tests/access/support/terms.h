// Builders of query terms for the access tests.
#pragma once

#include <initializer_list>

#include "../../objectmodel/support/values.h"
#include "objectmodel/requestvalues.h"

namespace cxtest {

// A call of `function` with these arguments.
inline CxQueryTerm Call(const char* function, std::initializer_list<CxQueryTerm> args = {}) {
  CxQueryTerm term;
  term.aFunction = U(function);
  for (const CxQueryTerm& arg : args) term.aArguments.Append(arg);
  return term;
}

// A constant argument.
inline CxQueryTerm Const(const CxAny& value) {
  CxQueryTerm term;
  term.aValue = value;
  return term;
}

inline CxQueryTerm Field(const char* name) { return Call("field", {Const(US(name))}); }
inline CxQueryTerm True() { return Const(Bool(1)); }
inline CxQueryTerm False() { return Const(Bool(0)); }

}  // namespace cxtest
