/*
 * Evaluates a compiled term: a function through its evaluator, a constant directly.
 */
#include "access/compiledterm.h"

CxAny CxCompiledTerm::Evaluate() const { return pEvaluator ? pEvaluator->Evaluate(aArguments) : aValue; }
