// The query-term evaluator: every function's values, argument checks and
// failures, compilation, short-circuiting, variables and name collection.

#include "access/evaluator.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "objectmodel/basictypes.h"
#include "objectmodel/conditions.h"
#include "objectmodel/listtypes.h"
#include "support/terms.h"

using namespace cxtest;

namespace {

// Tells apart the stage at which a term fails: compilation rejects unknown function names, while
// wrong argument counts, wrong types and missing fields only show during evaluation. CompileAndRun
// maps the exception class of each stage to one of these, and the tests compare against it.
enum class Outcome { Value, CompileError, RuntimeError };

// Compiles and evaluates `term` over `values`; on success stores the result.
Outcome CompileAndRun(CxEvaluator& evaluator, const CxQueryTerm& term, CxAny* result,
            const CxPropertyValueList* values = nullptr) {
  // On either failure *result keeps its former content, so callers look at it only after
  // Outcome::Value.
  CxCompiledTerm compiled;
  try {
    evaluator.CompileTerm(term, compiled);
  } catch (pyx::OBaseException* e) {
    // The exception arrives as a raw pointer; the unique_ptr takes it over and frees it on return.
    // The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    std::unique_ptr<pyx::OBaseException> owned = pyxSalvageException(e);
    EXPECT_TRUE(pyxMatchException(CxCompileException::classInfo(), owned.get()));
    return Outcome::CompileError;
  }
  // Compilation needs no values, so they are set only now. A null pointer is passed on as it is,
  // which lets a test evaluate with no values at all.
  evaluator.SetPropertyValueList(values);
  try {
    *result = evaluator.EvaluateTerm(compiled);
  } catch (pyx::OBaseException* e) {
    std::unique_ptr<pyx::OBaseException> owned = pyxSalvageException(e);
    EXPECT_TRUE(pyxMatchException(CxRuntimeException::classInfo(), owned.get()));
    EXPECT_TRUE(owned->what().empty());
    return Outcome::RuntimeError;
  }
  return Outcome::Value;
}

// A list of sort keys (objects of class CxSortInfo) with these names.
CxAny SortKeys(std::initializer_list<const char*> names) {
  // The list type comes from the element class, so CreateObject_void makes CxSortInfo entries and
  // the cast of its untyped result holds. Passing Count() as the position appends, which keeps the
  // order of the names.
  CxAny list(CxSortInfo::StaticGetClass().GetListPropertyType());
  CxList& keys = *static_cast<CxList*>(list.Get());  // a list value is a plain CxList
  for (const char* name : names) static_cast<CxSortInfo*>(keys.CreateObject_void(keys.Count()))->aPropertyName = U(name);
  return list;
}

// A list of `n` empty strings.
CxAny ManyUStrings(unsigned n) {
  CxAny list(UString_GetPropertyType()->GetListPropertyType());
  CxList& entries = *static_cast<CxList*>(list.Get());
  // One empty string serves as the initial value of every entry; only the number of entries
  // matters to the count cases.
  const kbu::OUString entry;
  for (unsigned i = 0; i < n; ++i) entries.CreateObject_void(entries.Count(), &entry);
  return list;
}

// Builds the expected result of a select, which is compared by type as well as content. With no
// texts it still gives a typed empty list, not an empty CxAny.
CxAny UStrings(std::initializer_list<const char*> texts) {
  CxAny list(UString_GetPropertyType()->GetListPropertyType());
  CxList& entries = *static_cast<CxList*>(list.Get());
  for (const char* text : texts) {
    const kbu::OUString entry = U(text);
    entries.CreateObject_void(entries.Count(), &entry);
  }
  return list;
}

// The values behind the function table and the select tests. Types count as much as contents here:
// Count is an INT32, so comparing it with an unsigned 16-bit 5 does not fit.
CxPropertyValueList Record() {
  CxPropertyValueList values;
  values.AddValue(U("Title"), US("first"));
  values.AddValue(U("Count"), I32(5));
  values.AddValue(U("Done"), Bool(1));
  values.AddValue(U("Title"), US("second"));  // the last entry of a name wins
  values.AddValue(U("Keys"), SortKeys({"a", "b", "c"}));
  return values;
}

// One row of the function table; `expected` is read only when the outcome is Value, so failing
// rows leave it empty.
struct Case {
  const char* name;
  CxQueryTerm term;
  Outcome outcome;
  CxAny expected;  // for Outcome::Value
};

// The operator is a CxAny rather than a number so that rows can pass one of the wrong type: an
// INT32 is accepted, an INT16 is a runtime error.
CxQueryTerm Cond(const CxQueryTerm& value, const CxAny& op, const CxQueryTerm& operand) {
  return Call("condition", {value, Const(op), operand});
}

// For each entry of Keys, "x" is bound to the entry's PropertyName while the condition runs, and
// the names whose condition is true form the result. With keys a, b, c and the condition x > "a"
// that gives b, c.
CxQueryTerm SelectNames(const CxQueryTerm& condition) {
  return Call("select", {Const(US("PropertyName")), Field("Keys"), Const(US("x")), condition});
}

// Short-circuiting is shown by placing an argument that would fail behind the deciding one:
// and(false, string) is false, whereas and(true, string) is a runtime error. Limits have rows too:
// a count of 40000 entries is held at 32767, and the operator 0x70000 | CxOpGreaterEqual acts as
// CxOpGreaterEqual because only its low 16 bits are used.
std::vector<Case> Cases() {
  const CxAny boolTrue = Bool(1), boolFalse = Bool(0);
  const Outcome V = Outcome::Value, R = Outcome::RuntimeError, C = Outcome::CompileError;
  return {
      {"and without arguments", Call("and"), V, boolTrue},
      {"or without arguments", Call("or"), V, boolFalse},
      {"and over true, true", Call("and", {True(), True()}), V, boolTrue},
      {"and stops at false", Call("and", {False(), Const(US("not a bool"))}), V, boolFalse},
      {"and over true and a string field", Call("and", {True(), Field("Title")}), R, {}},
      {"or over false, false", Call("or", {False(), False()}), V, boolFalse},
      {"or stops at true", Call("or", {True(), Const(US("not a bool"))}), V, boolTrue},
      {"or over a non-bool", Call("or", {False(), Const(I32(1))}), R, {}},
      {"not", Call("not", {False()}), V, boolTrue},
      {"not of a non-bool", Call("not", {Const(I32(0))}), R, {}},
      {"not without argument", Call("not"), R, {}},
      {"not with two arguments", Call("not", {True(), True()}), R, {}},
      {"field: last entry of the name", Field("Title"), V, US("second")},
      {"field of a missing name", Field("Missing"), R, {}},
      {"field of a non-string name", Call("field", {Const(I32(1))}), R, {}},
      {"field of an optional string name", Call("field", {Const(Opt(US("Title")))}), R, {}},
      {"field with a computed name", Call("field", {Call("var", {Const(US("none"))})}), R, {}},
      {"count of three entries", Call("count", {Field("Keys")}), V, I16(3)},
      {"count of a list of strings", Call("count", {Const(UStrings({"x", "y"}))}), V, I16(2)},
      {"count of 32767 entries", Call("count", {Const(ManyUStrings(32767))}), V, I16(32767)},
      {"count of more entries than an INT16 holds", Call("count", {Const(ManyUStrings(40000))}), V, I16(32767)},
      {"count of a string", Call("count", {Field("Title")}), R, {}},
      {"count without argument", Call("count"), R, {}},
      {"condition equal", Cond(Field("Count"), I32(CxOpEqual), Const(I32(5))), V, boolTrue},
      {"condition greater", Cond(Field("Count"), I32(CxOpGreater), Const(I32(5))), V, boolFalse},
      {"condition uses the low 16 bits", Cond(Field("Count"), I32(0x70000 | CxOpGreaterEqual), Const(I32(5))), V,
       boolTrue},
      {"condition negated", Cond(Field("Count"), I32(CxOpNegate | CxOpGreater), Const(I32(5))), V, boolTrue},
      {"condition with an INT16 operator", Cond(Field("Count"), I16(CxOpEqual), Const(I32(5))), R, {}},
      {"condition with two arguments", Call("condition", {Field("Count"), Const(I32(2))}), R, {}},
      {"condition on a string", Cond(Field("Title"), I32(CxOpContains), Const(US("eco"))), V, boolTrue},
      {"condition type mismatch", Cond(Field("Count"), I32(CxOpEqual), Const(U16(5))), V, boolFalse},
      {"var of an unbound name", Call("var", {Const(US("x"))}), R, {}},
      {"var of a non-string", Call("var", {Const(I32(1))}), R, {}},
      {"select with a condition true for b",
       SelectNames(Cond(Call("var", {Const(US("x"))}), I32(CxOpEqual), Const(US("b")))), V, UStrings({"b"})},
      {"select keeps list order", SelectNames(Cond(Call("var", {Const(US("x"))}), I32(CxOpGreater), Const(US("a")))), V,
       UStrings({"b", "c"})},
      {"select with a condition false for all", SelectNames(False()), V, UStrings({})},
      {"select with a non-bool condition", SelectNames(Const(I32(1))), R, {}},
      {"select of an unknown property",
       Call("select", {Const(US("Nope")), Field("Keys"), Const(US("x")), True()}), R, {}},
      {"select over a list of strings",
       Call("select", {Const(US("PropertyName")), Const(UStrings({"a"})), Const(US("x")), True()}), R, {}},
      {"select with a non-string variable name",
       Call("select", {Const(US("PropertyName")), Field("Keys"), Const(I32(1)), True()}), R, {}},
      {"select with three arguments", Call("select", {Const(US("PropertyName")), Field("Keys"), Const(US("x"))}), R,
       {}},
      {"unknown function", Call("nope"), C, {}},
      {"unknown function nested", Call("and", {True(), Call("or", {Call("nope")})}), C, {}},
      {"empty function name", Call(""), C, {}},
      {"a value makes a constant whatever its function", Call("not", {[] {
                                                                  // The term carries both a value and an unknown
                                                                  // function name. The value wins, so it compiles as
                                                                  // the constant false and "not" turns it into true.
                                                                  CxQueryTerm t = Const(Bool(0));
                                                                  t.aFunction = U("nope");
                                                                  return t;
                                                                }()}),
       V, boolTrue},
  };
}

TEST(Evaluator, FunctionTable) {
  const CxPropertyValueList values = Record();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new evaluator for each row, so neither values nor variable bindings carry over from the
    // row before.
    CxEvaluator evaluator;
    CxAny result;
    // ASSERT, since after a wrong outcome `result` says nothing worth comparing.
    ASSERT_EQ(CompileAndRun(evaluator, c.term, &result, &values), c.outcome);
    if (c.outcome == Outcome::Value) {
      // The type is checked on its own first, so that a mismatch prints the name of the type
      // actually returned.
      EXPECT_EQ(result.GetType(), c.expected.GetType()) << std::string(result.GetType()->GetName().toUtf8());
      EXPECT_TRUE(result == c.expected);
    }
  }
  // Many rows throw; none of those exceptions may still be pending once the helper has taken them
  // over.
  EXPECT_EQ(pyx::pendingExceptionCount(), 0u);
}

// The helper hands the evaluator a null list, and a field lookup must then end in the ordinary
// runtime exception.
TEST(Evaluator, FieldBeforeAnyValuesFails) {
  CxEvaluator evaluator;
  CxAny result;
  EXPECT_EQ(CompileAndRun(evaluator, Field("Title"), &result, nullptr), Outcome::RuntimeError);
}

TEST(Evaluator, ValuesCanBeSwitchedBetweenEvaluations) {
  CxEvaluator evaluator;
  CxCompiledTerm compiled;
  // Compiled once, before any values are set: the field is looked up anew at each evaluation. With
  // Count 1 the test 1 > 3 is false, with 9 it is true.
  evaluator.CompileTerm(Cond(Field("Count"), I32(CxOpGreater), Const(I32(3))), compiled);
  CxPropertyValueList low, high;
  low.AddValue(U("Count"), I32(1));
  high.AddValue(U("Count"), I32(9));
  evaluator.SetPropertyValueList(&low);
  EXPECT_TRUE(evaluator.EvaluateTerm(compiled) == Bool(0));
  evaluator.SetPropertyValueList(&high);
  EXPECT_TRUE(evaluator.EvaluateTerm(compiled) == Bool(1));
  // Evaluating the compiled term directly gives the same answer as going through its evaluator,
  // with the values set last.
  EXPECT_TRUE(compiled.Evaluate() == Bool(1));
}

// select binds its variable for the condition only: after a throw the name is
// unbound again, and a nested select of the same name hides the outer value
// for its own condition.
TEST(Evaluator, SelectBindingsEndWithTheCondition) {
  const CxPropertyValueList values = Record();
  // Both halves of the test share this evaluator, so anything a failed evaluation left behind
  // would still be there for the next one.
  CxEvaluator evaluator;
  CxAny result;
  // The condition throws ("field" of a missing name) while "x" is bound.
  ASSERT_EQ(CompileAndRun(evaluator, SelectNames(Call("and", {True(), Field("Missing")})), &result, &values),
            Outcome::RuntimeError);
  CxCompiledTerm var;
  evaluator.CompileTerm(Call("and", {Call("var", {Const(US("x"))})}), var);
  evaluator.SetPropertyValueList(&values);
  try {
    evaluator.EvaluateTerm(var);
    ADD_FAILURE() << "the variable stayed bound";
  } catch (pyx::OBaseException* e) {
    EXPECT_TRUE(pyxMatchException(CxRuntimeException::classInfo(), pyxSalvageException(e).get()));
  }

  // Outer select over a, b, c; its condition is a nested select over the same
  // list with the same variable that keeps the inner values equal to "b"; the
  // outer keeps its element when, afterwards, "x" is its own value again and
  // greater than "a".
  const CxQueryTerm innerCondition = Cond(Call("var", {Const(US("x"))}), I32(CxOpEqual), Const(US("b")));
  // "and" works from left to right, so "x" is compared after the nested select has finished. That
  // select yields just "b" each time, hence a count of 1, written as INT16 because count returns
  // that type and a condition on differing types does not fit. The outer "x" then decides: a is
  // dropped, b and c stay. Had "x" kept the inner loop's last value, c, then a would have stayed
  // as well.
  const CxQueryTerm outerCondition =
      Call("and", {Cond(Call("count", {SelectNames(innerCondition)}), I32(CxOpEqual), Const(I16(1))),
                   Cond(Call("var", {Const(US("x"))}), I32(CxOpGreater), Const(US("a")))});
  ASSERT_EQ(CompileAndRun(evaluator, SelectNames(outerCondition), &result, &values), Outcome::Value);
  EXPECT_TRUE(result == UStrings({"b", "c"}));
}

// Each level of nested "select"s over the three keys triples the work: a
// deep nest is refused after a bounded number of calls instead of running
// for as long as its lists' lengths multiplied.
TEST(Evaluator, NestedSelectsStopAtTheCallBound) {
  const CxPropertyValueList values = Record();
  // Each level wraps the term in a condition that is true for any count, so no key is dropped and
  // the full work is done. nest(d) runs its innermost condition 3^(d+1) times: 2187 for depth 6,
  // but about 3.6 * 10^19 for depth 40, which could never finish without the bound.
  const auto nest = [](int depth) {
    CxQueryTerm term = SelectNames(True());
    for (int i = 0; i < depth; ++i)
      term = SelectNames(Cond(Call("count", {term}), I32(CxOpGreaterEqual), Const(I16(0))));
    return term;
  };
  CxEvaluator evaluator;
  CxAny result;
  ASSERT_EQ(CompileAndRun(evaluator, nest(6), &result, &values), Outcome::Value);  // 3^7 selections
  EXPECT_TRUE(result == UStrings({"a", "b", "c"}));
  EXPECT_EQ(CompileAndRun(evaluator, nest(40), &result, &values), Outcome::RuntimeError);
  // The bound is per evaluation: the next one starts afresh.
  EXPECT_EQ(CompileAndRun(evaluator, nest(6), &result, &values), Outcome::Value);
}

TEST(Evaluator, AppendNamesCollectsConstantFieldNamesOnce) {
  CxEvaluator evaluator;
  CxCompiledTerm compiled;
  // StartDate occurs twice, once inside "not", to show that nested calls are searched and repeated
  // names are added once. No values are set, as collecting names evaluates nothing.
  evaluator.CompileTerm(
      Call("and", {Field("StartDate"), Call("not", {Field("StartDate")}), Field("EndDate")}), compiled);
  CxPropertyNameList names;
  evaluator.AppendNames(compiled, names);
  ASSERT_EQ(names.Count(), 2);
  // The order is pinned: EndDate comes first although the term names StartDate first.
  EXPECT_EQ(names.GetObject(0)->aPropertyName, U("EndDate"));
  EXPECT_EQ(names.GetObject(1)->aPropertyName, U("StartDate"));
  // Collected entries carry only a name; no handle has been assigned to them yet.
  EXPECT_EQ(names.GetObject(0)->nHandle, CxNoPosition);

  // Names already in the list are not added again; a computed name adds
  // nothing, but the calls inside it are still visited.
  CxCompiledTerm computed;
  // The outer field takes its name from another field, so that name is unknown until evaluation.
  // The inner constant "Indirect" is still collected, and lands behind the names already there.
  evaluator.CompileTerm(Call("or", {Call("field", {Field("Indirect")}), Field("EndDate")}), computed);
  evaluator.AppendNames(computed, names);
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.GetObject(2)->aPropertyName, U("Indirect"));
}

}  // namespace
