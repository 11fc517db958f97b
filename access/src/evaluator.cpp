/*
 * Compiles query terms into trees of function calls and constants, and evaluates those trees
 * against a list of property values. CompileTerm looks up each function by name and links its
 * evaluator; evaluation then starts at the root, and each function evaluates its own arguments,
 * which lets some of them skip or repeat an argument. Field reads the current property values,
 * while Select binds variables that Variable reads. Unknown functions throw CxCompileException,
 * and wrong argument counts or types throw CxRuntimeException during evaluation.
 */
#include "access/evaluator.h"

#include <algorithm>
#include <limits>

#include "evaluator_impl.h"
#include "objectmodel/basictypes.h"
#include "objectmodel/listtypes.h"
#include "objectmodel/objectclass.h"
#include "objectmodel/requestvalues.h"

const pyx::OClassInfo& CxCompileException::classInfo() {
  static const pyx::OClassInfo info("CxCompileException", &pyx::OBaseException::classInfo());
  return info;
}

const pyx::OClassInfo& CxRuntimeException::classInfo() {
  static const pyx::OClassInfo info("CxRuntimeException", &pyx::OBaseException::classInfo());
  return info;
}

namespace {

[[noreturn]] void Fail() { pyxThrow(new CxRuntimeException()); }

CxAny MakeBool(bool b) {
  const unsigned char v = b ? 1 : 0;
  return CxAny(&v, BOOL_GetPropertyType());
}

CxAny Evaluate(const CxCompiledTermList& args, uint16_t pos) { return args.GetObject(pos)->Evaluate(); }

bool IsBool(const CxAny& v) { return v.GetType() == BOOL_GetPropertyType(); }
// The caller must have checked the type with IsBool first, as the cast itself checks nothing.
bool BoolOf(const CxAny& v) { return *static_cast<const unsigned char*>(v.GetValue()) != 0; }
bool IsUString(const CxAny& v) { return v.GetType() == UString_GetPropertyType(); }
const kbu::OUString& UStringOf(const CxAny& v) { return *static_cast<const kbu::OUString*>(v.GetValue()); }

bool EvaluateBool(const CxCompiledTermList& args, uint16_t pos) {
  const CxAny v = Evaluate(args, pos);
  if (!IsBool(v)) Fail();
  return BoolOf(v);
}

kbu::OUString EvaluateUString(const CxCompiledTermList& args, uint16_t pos) {
  const CxAny v = Evaluate(args, pos);
  if (!IsUString(v)) Fail();
  return UStringOf(v);
}

// The element class of a list of objects; null for any other value.
CxObjectClassBase* ObjectListClass(const CxAny& v) {
  // The kind is tested before each cast: first that the value is a list, then that its elements
  // are objects.
  if (v.GetType()->GetKind() != CxPropertyType::KindList) return nullptr;
  CxPropertyType* element = static_cast<CxListTypeBase*>(v.GetType())->GetElementType();
  if (element->GetKind() != CxPropertyType::KindObjectClass) return nullptr;
  return static_cast<CxObjectClassBase*>(element);
}

}  // namespace

// Binds a variable for one evaluation of a "select" condition: an inner
// binding of a name hides an outer one and the outer value comes back
// afterwards, also when the condition throws.
class CxVariableBinding {
 public:
  CxVariableBinding(CxEvaluator_Impl& impl, const kbu::OUString& name, const CxAny& value)
      : rVariables(impl.aVariables), aName(name) {
    // try_emplace leaves an existing entry alone, so the outer value can still be saved before the
    // new one replaces it.
    auto [it, inserted] = rVariables.try_emplace(name, value);
    if (!inserted) {
      aPrevious = std::move(it->second);
      it->second = value;
      bHadPrevious = true;
    }
  }
  CxVariableBinding(const CxVariableBinding&) = delete;
  CxVariableBinding& operator=(const CxVariableBinding&) = delete;
  // Runs on normal exit and on a throw alike; it restores the hidden outer value, or erases the
  // name if there was none.
  ~CxVariableBinding() {
    auto it = rVariables.find(aName);
    if (it == rVariables.end()) return;
    if (bHadPrevious)
      it->second = std::move(aPrevious);
    else
      rVariables.erase(it);
  }

 private:
  std::unordered_map<kbu::OUString, CxAny>& rVariables;
  kbu::OUString aName;
  CxAny aPrevious;
  bool bHadPrevious = false;
};

CxEvaluator_Impl::CxEvaluator_Impl() {
  aFunctions.reserve(100);
  aVariables.reserve(100);
  const struct {
    const char16_t* name;
    Function function;
  } table[] = {
      {u"count", &CxEvaluator_Impl::Count},   {u"select", &CxEvaluator_Impl::Select},
      {u"not", &CxEvaluator_Impl::Not},       {u"field", &CxEvaluator_Impl::Field},
      {u"condition", &CxEvaluator_Impl::Condition}, {u"and", &CxEvaluator_Impl::And},
      {u"or", &CxEvaluator_Impl::Or},         {u"var", &CxEvaluator_Impl::Variable},
  };
  for (const auto& entry : table) AddEvaluator(kbu::OUString(entry.name), new CxFunctionTermEvaluator(entry.function, *this));
  // Must follow the registrations above; AppendNames compares against this pointer to recognise
  // field terms.
  pField = FindEvaluator(kbu::OUString(u"field"));
}

CxTermEvaluator* CxEvaluator_Impl::FindEvaluator(const kbu::OUString& name) const {
  auto it = aFunctions.find(name);
  return it == aFunctions.end() ? nullptr : it->second.get();
}

void CxEvaluator_Impl::AddEvaluator(const kbu::OUString& name, CxTermEvaluator* evaluator) {
  // The map owns the evaluators. The first registration of a name wins, and an evaluator passed
  // for a name already taken is deleted here, so the caller must not use it afterwards.
  if (!aFunctions.try_emplace(name, evaluator).second) delete evaluator;
}

void CxEvaluator_Impl::CompileTerm(const CxQueryTerm& term, CxCompiledTerm& compiled) {
  // The outermost term has to be a function, since only arguments are accepted as constants.
  compiled.pEvaluator = FindEvaluator(term.aFunction);
  if (!compiled.pEvaluator) pyxThrow(new CxCompileException());
  CxPropertyType* voidType = CxVoidPropertyType::GetPropertyType();
  for (unsigned short i = 0; i < term.aArguments.Count(); ++i) {
    const CxQueryTerm& argument = *term.aArguments.GetObject(i);
    auto* sub = new CxCompiledTerm;
    if (!compiled.aArguments.Append(sub)) pyxThrow(new CxCompileException());
    // An argument with a value becomes a constant and keeps no evaluator; one of void type is
    // taken as a nested function call and compiled in turn.
    if (argument.aValue.GetType() != voidType)
      sub->aValue = argument.aValue;
    else
      CompileTerm(argument, *sub);
  }
}

// Collects the property names a term reads without evaluating it. Only a field whose name is a
// constant can be listed; for a computed name the search goes on in its arguments.
void CxEvaluator_Impl::AppendNames(const CxCompiledTerm& term, CxPropertyNameList& names) {
  if (term.pEvaluator && term.pEvaluator == pField) {
    const CxCompiledTerm* argument = term.aArguments.GetObject(0);
    if (argument && !argument->pEvaluator && IsUString(argument->aValue)) {
      const kbu::OUString& name = UStringOf(argument->aValue);
      // A property used several times is listed once.
      if (!names.HasProperty(name))
        if (CxPropertyName* entry = names.Append()) entry->aPropertyName = name;
      return;
    }
  }
  // Arguments are visited from last to first, so a term that reads A and then B lists B before A.
  for (uint16_t i = term.aArguments.Count(); i-- > 0;) AppendNames(*term.aArguments.GetObject(i), names);
}

void CxEvaluator_Impl::CountCall() {
  // The first kMaxCalls calls pass and the next one throws, which bounds the work of a single deep
  // or repetitive term.
  if (++nCalls > kMaxCalls) Fail();
}

CxAny CxEvaluator_Impl::Count(const CxCompiledTermList& args) {
  if (args.Count() != 1) Fail();
  const CxAny list = Evaluate(args, 0);
  if (list.GetType()->GetKind() != CxPropertyType::KindList) Fail();
  // An INT16 count: a longer list counts as the largest INT16 rather than
  // as a negative number.
  const auto count = static_cast<short>(
      std::min<uint32_t>(static_cast<const CxList*>(list.GetValue())->Count(), std::numeric_limits<short>::max()));
  return CxAny(&count, INT16_GetPropertyType());
}

// Takes a property name, a list of objects, a variable name and a condition. It returns the
// property's values, not the objects, for the elements that meet the condition.
CxAny CxEvaluator_Impl::Select(const CxCompiledTermList& args) {
  if (args.Count() != 4) Fail();
  const CxAny name = Evaluate(args, 0);
  const CxAny list = Evaluate(args, 1);
  // The fourth argument is left out here because it is evaluated once per element, with the
  // variable bound to that element's value.
  const CxAny variable = Evaluate(args, 2);
  CxObjectClassBase* elementClass = ObjectListClass(list);
  if (!IsUString(name) || !IsUString(variable) || !elementClass) Fail();
  const unsigned short pos = elementClass->GetAccessorPos(UStringOf(name));
  if (pos == CxNoPosition) Fail();

  // The result gets its list type from the property, so even an empty selection has the right
  // type.
  CxAny result(elementClass->GetAccessor(pos)->GetType()->GetListPropertyType());
  CxList& selected = *static_cast<CxList*>(result.Get());
  const CxList& elements = *static_cast<const CxList*>(list.GetValue());
  for (unsigned short i = 0; i < elements.Count(); ++i) {
    CxAny value;
    elementClass->ObjectFromValue(elements.GetObject_void(i))->GetPropertyValue(pos, value);
    CxAny fits;
    {
      // The inner block ends the binding before the result is checked, so the variable holds this
      // element's value only while the condition runs.
      CxVariableBinding binding(*this, UStringOf(variable), value);
      fits = Evaluate(args, 3);
    }
    if (!IsBool(fits)) Fail();
    // Adding at the end keeps the order of the source list, duplicates included.
    if (BoolOf(fits)) selected.CreateObject_void(selected.Count(), value.GetValue());
  }
  return result;
}

CxAny CxEvaluator_Impl::Not(const CxCompiledTermList& args) {
  if (args.Count() != 1) Fail();
  return MakeBool(!EvaluateBool(args, 0));
}

CxAny CxEvaluator_Impl::Field(const CxCompiledTermList& args) {
  if (args.Count() != 1) Fail();
  const kbu::OUString name = EvaluateUString(args, 0);
  // A missing value list and a property absent from it both fail; neither is treated as an empty
  // value.
  const CxAny* value = pValues ? pValues->GetValue(name) : nullptr;
  if (!value) Fail();
  return *value;
}

CxAny CxEvaluator_Impl::Condition(const CxCompiledTermList& args) {
  if (args.Count() != 3) Fail();
  const CxAny value = Evaluate(args, 0);
  const CxAny op = Evaluate(args, 1);
  const CxAny operand = Evaluate(args, 2);
  if (op.GetType() != INT32_GetPropertyType()) Fail();
  // Only the low 16 bits of the INT32 operator count, so 65538 (0x10002) is read as 2.
  const auto word = static_cast<unsigned short>(*static_cast<const int32_t*>(op.GetValue()) & 0xFFFF);
  // A value the session may not read fits no condition.
  return MakeBool(!value.IsHidden() && value.GetType()->FitsCondition(value.GetValue(), word, operand));
}

// Stops at the first false argument, so the later ones are not evaluated and can't fail. Without
// arguments the result is true.
CxAny CxEvaluator_Impl::And(const CxCompiledTermList& args) {
  for (uint16_t i = 0; i < args.Count(); ++i)
    if (!EvaluateBool(args, i)) return MakeBool(false);
  return MakeBool(true);
}

// Stops at the first true argument; without arguments the result is false.
CxAny CxEvaluator_Impl::Or(const CxCompiledTermList& args) {
  for (uint16_t i = 0; i < args.Count(); ++i)
    if (EvaluateBool(args, i)) return MakeBool(true);
  return MakeBool(false);
}

CxAny CxEvaluator_Impl::Variable(const CxCompiledTermList& args) {
  if (args.Count() != 1) Fail();
  auto it = aVariables.find(EvaluateUString(args, 0));
  // A variable exists only while a surrounding select evaluates its condition, so using one
  // elsewhere fails.
  if (it == aVariables.end()) Fail();
  return it->second;
}

// The public class only forwards to the implementation object, which owns the functions and
// variables.
CxEvaluator::CxEvaluator() : pImpl(std::make_unique<CxEvaluator_Impl>()) {}
CxEvaluator::~CxEvaluator() = default;
void CxEvaluator::SetPropertyValueList(const CxPropertyValueList* values) { pImpl->SetPropertyValueList(values); }
void CxEvaluator::CompileTerm(const CxQueryTerm& term, CxCompiledTerm& compiled) { pImpl->CompileTerm(term, compiled); }
CxAny CxEvaluator::EvaluateTerm(const CxCompiledTerm& term) { return pImpl->EvaluateTerm(term); }
void CxEvaluator::AppendNames(const CxCompiledTerm& term, CxPropertyNameList& names) {
  pImpl->AppendNames(term, names);
}
