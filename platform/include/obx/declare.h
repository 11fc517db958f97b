// Declaring types: a structure, exception, enum or interface becomes known to
// the component model by a declaration, never by marshalling code. The
// reflection built from it describes the type fully (see obx/reflection.h).
//
// Structures (and exceptions, with buildException) in a .cpp:
//   Reflection* PropertyValue_getReflection() {
//     static Reflection* const r = obx::StructBuilder<PropertyValue>("PropertyValue")
//         .field("Name", &PropertyValue::Name)
//         .field("Value", &PropertyValue::Value)
//         .build();
//     return r;
//   }
// A field may also be a pair of functions (a view of a member that is not
// stored as such): .field<kbu::OUString>("Type", getType, setType).
//
// Enums:  obx::buildEnum<PropertyState>("PropertyState", {{"DIRECT_VALUE",
//         PropertyState_DIRECT_VALUE}, ...})
//
// Interfaces: OBX_INTERFACE in the class body, OBX_INTERFACE_REF after it
// (obx/xinterface.h), and in a .cpp
//   OBX_IMPLEMENT_INTERFACE(XFoo, "com.zor.brix.vmp.XFoo",
//       (0x12345678, 0x1234, 0x1234, 0x12345678, 0x12345678),
//       OBX_METHOD(XFoo, first), OBX_METHOD(XFoo, second))
// lists the interface's own operations in index order. Each operation's
// parameter and result types are taken from its C++ signature: by-value and
// const-reference parameters are In, non-const references are InOut.
//
// Thread safety: reflections are built once (function-local statics) and
// read-only afterwards. Field and parameter types are resolved on use, so a
// structure may hold a sequence of itself.
#pragma once

#include <initializer_list>
#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "obx/typetraits.h"
#include "pyx/exception.h"

namespace obx {

// In-place value operations of one C++ type.
struct ValueOps {
  void (*construct)(void* memory, const void* source);
  void (*destruct)(void* memory);
  void (*assign)(void* target, const void* source);
  size_t size;
  size_t alignment;

  template <class T>
  static ValueOps of() {
    return ValueOps{
        [](void* m, const void* s) {
          if (s)
            new (m) T(*static_cast<const T*>(s));
          else
            new (m) T();
        },
        [](void* m) { static_cast<T*>(m)->~T(); },
        [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); },
        sizeof(T),
        alignof(T),
    };
  }
};

// Structures and exceptions. Equality compares the fields one by one.
class CompoundReflection : public Reflection {
 public:
  CompoundReflection(TypeClass typeClass, kbu::OUString name, const ValueOps& ops, Reflection* base,
                     std::vector<FieldDescription> fields);

  void construct(void* memory, const void* source) const override { ops_.construct(memory, source); }
  void destruct(void* memory) const override { ops_.destruct(memory); }
  void assign(void* target, const void* source) const override { ops_.assign(target, source); }
  bool equals(const void* a, const void* b) const override;

  Reflection* getBaseType() const override { return base_; }
  int32_t getFieldCount() const override { return static_cast<int32_t>(fields_.size()); }
  const FieldDescription* getFieldDescription(int32_t index) const override;
  ObxAny getField(const void* object, int32_t index) const override;
  void setField(void* object, int32_t index, const ObxAny& value) const override;
  const std::vector<FieldDescription>& fields() const { return fields_; }

 private:
  ValueOps ops_;
  Reflection* base_;
  std::vector<FieldDescription> fields_;
};

}  // namespace obx

class Exception;

// Exceptions: a compound whose values can be thrown (by pointer, as a heap
// copy handed to pyxEngulfException).
class ExceptionBaseReflection : public obx::CompoundReflection {
 public:
  using Thrower = void (*)(const void* object);
  ExceptionBaseReflection(kbu::OUString name, const obx::ValueOps& ops, Reflection* base,
                          std::vector<FieldDescription> fields, Thrower thrower)
      : obx::CompoundReflection(TypeClass::Exception, std::move(name), ops, base, std::move(fields)),
        thrower_(thrower) {}
  [[noreturn]] void throwCopy(const void* object) const override;

  // A typed value holding a copy of `e`, described by the reflection of e's
  // own class.
  static ObxAny wrapException(const Exception& e);

 private:
  Thrower thrower_;
};

namespace obx {

// Enums: a C++ enum with 32-bit values.
class EnumReflection : public Reflection {
 public:
  struct Ops {
    void (*fromInt)(void* memory, int32_t value);  // constructs
    int32_t (*toInt)(const void* memory);
  };
  EnumReflection(kbu::OUString name, const ValueOps& ops, Ops intOps,
                 std::vector<std::pair<kbu::OUString, int32_t>> values);

  void construct(void* memory, const void* source) const override;
  void destruct(void* memory) const override { ops_.destruct(memory); }
  void assign(void* target, const void* source) const override { ops_.assign(target, source); }
  bool equals(const void* a, const void* b) const override { return toInt(a) == toInt(b); }
  int32_t getEnumCount() const override { return static_cast<int32_t>(values_.size()); }
  kbu::OUString getEnumName(int32_t index) const override;
  int32_t getEnumValue(int32_t index) const override;

  int32_t toInt(const void* memory) const { return intOps_.toInt(memory); }
  void fromInt(void* memory, int32_t value) const { intOps_.fromInt(memory, value); }
  // The index of a declared value, or -1.
  int32_t indexOfValue(int32_t value) const;

 private:
  ValueOps ops_;
  Ops intOps_;
  std::vector<std::pair<kbu::OUString, int32_t>> values_;
};

template <class E>
Reflection* buildEnum(const char* name, std::initializer_list<std::pair<const char*, E>> values) {
  static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(int32_t), "enums are 32-bit");
  std::vector<std::pair<kbu::OUString, int32_t>> v;
  for (const auto& [n, e] : values) v.emplace_back(kbu::OUString::createFromAscii(n), static_cast<int32_t>(e));
  return new EnumReflection(kbu::OUString::createFromAscii(name), ValueOps::of<E>(),
                            EnumReflection::Ops{[](void* m, int32_t x) { new (m) E(static_cast<E>(x)); },
                                                [](const void* m) { return static_cast<int32_t>(*static_cast<const E*>(m)); }},
                            std::move(v));
}

namespace detail {

template <class T, class C, class M>
class MemberAccess : public FieldAccess {
 public:
  explicit MemberAccess(M C::*member) : member_(member) {}
  ObxAny get(const void* object) const override { return ObxAny::make(static_cast<const T*>(object)->*member_); }
  void set(void* object, const ObxAny& value) const override {
    assignFromAny(static_cast<T*>(object)->*member_, value);
  }

 private:
  M C::*member_;
};

template <class T, class M>
class FunctionAccess : public FieldAccess {
 public:
  using Getter = M (*)(const T&);
  using Setter = void (*)(T&, const M&);
  FunctionAccess(Getter g, Setter s) : get_(g), set_(s) {}
  ObxAny get(const void* object) const override { return ObxAny::make(get_(*static_cast<const T*>(object))); }
  void set(void* object, const ObxAny& value) const override {
    M v{};
    assignFromAny(v, value);
    set_(*static_cast<T*>(object), v);
  }

 private:
  Getter get_;
  Setter set_;
};

// A field of base class B reached through a T.
template <class T, class B>
class BaseAccess : public FieldAccess {
 public:
  explicit BaseAccess(std::shared_ptr<const FieldAccess> inner) : inner_(std::move(inner)) {}
  ObxAny get(const void* object) const override {
    return inner_->get(static_cast<const B*>(static_cast<const T*>(object)));
  }
  void set(void* object, const ObxAny& value) const override {
    inner_->set(static_cast<B*>(static_cast<T*>(object)), value);
  }

 private:
  std::shared_ptr<const FieldAccess> inner_;
};

}  // namespace detail

template <class T>
class StructBuilder {
 public:
  explicit StructBuilder(const char* name) : name_(kbu::OUString::createFromAscii(name)) {}

  // Takes over the fields of base structure B (first, in B's order).
  template <class B>
  StructBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    base_ = TypeTraits<B>::reflection();
    for (const FieldDescription& f : static_cast<const CompoundReflection*>(base_)->fields())
      fields_.push_back({f.name, f.type, std::make_shared<detail::BaseAccess<T, B>>(f.access)});
    return *this;
  }

  template <class M, class C>
  StructBuilder& field(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    fields_.push_back({kbu::OUString::createFromAscii(name), &TypeTraits<M>::reflection,
                       std::make_shared<detail::MemberAccess<T, C, M>>(member)});
    return *this;
  }

  template <class M>
  StructBuilder& field(const char* name, M (*getter)(const T&), void (*setter)(T&, const M&)) {
    fields_.push_back({kbu::OUString::createFromAscii(name), &TypeTraits<M>::reflection,
                       std::make_shared<detail::FunctionAccess<T, M>>(getter, setter)});
    return *this;
  }

  Reflection* build() {
    return new CompoundReflection(TypeClass::Struct, name_, ValueOps::of<T>(), base_, std::move(fields_));
  }
  Reflection* buildException() {
    return new ExceptionBaseReflection(name_, ValueOps::of<T>(), base_, std::move(fields_), [](const void* object) {
      pyxThrow(new T(*static_cast<const T*>(object)));
    });
  }

 private:
  kbu::OUString name_;
  Reflection* base_ = nullptr;
  std::vector<FieldDescription> fields_;
};

// Interface operations.
namespace detail {

template <class A>
constexpr bool isInOut = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

template <class R>
ReflectionGetter returnTypeOf() {
  if constexpr (std::is_void_v<R>)
    return &Void_getReflection;
  else
    return &TypeTraits<std::decay_t<R>>::reflection;
}

template <auto M, class C, class R, class... A>
struct Invoker {
  static ObxAny call(XInterface* iface, Sequence<ObxAny>& args) {
    if (args.getLength() != static_cast<int32_t>(sizeof...(A))) throwIllegalArgument("wrong number of arguments");
    return callWith(static_cast<C*>(iface), args, std::index_sequence_for<A...>{});
  }

  template <size_t... I>
  static ObxAny callWith(C* object, Sequence<ObxAny>& args, std::index_sequence<I...>) {
    std::tuple<std::decay_t<A>...> values;
    (assignFromAny(std::get<I>(values), args[static_cast<int32_t>(I)]), ...);
    ObxAny result;
    if constexpr (std::is_void_v<R>)
      (object->*M)(std::get<I>(values)...);
    else
      result = ObxAny::make<std::decay_t<R>>((object->*M)(std::get<I>(values)...));
    ((isInOut<A> ? void(args[static_cast<int32_t>(I)] = ObxAny::make(std::get<I>(values))) : void()), ...);
    return result;
  }
};

template <auto M, class C, class R, class... A>
MethodDescription describe(const char* name, R (C::*)(A...)) {
  return MethodDescription{kbu::OUString::createFromAscii(name),
                           returnTypeOf<R>(),
                           {ParameterDescription{&TypeTraits<std::decay_t<A>>::reflection,
                                                 isInOut<A> ? ParamMode::InOut : ParamMode::In}...},
                           &Invoker<M, C, R, A...>::call};
}

}  // namespace detail

template <auto M>
MethodDescription method(const char* name) {
  return detail::describe<M>(name, M);
}

// Builds and registers an interface reflection.
Reflection* makeInterfaceReflection(const char* name, const Gwd& (*key)(), ReflectionGetter base,
                                    std::vector<MethodDescription> methods);

}  // namespace obx

#define OBX_METHOD(Self, name) obx::method<&Self::name>(#name)

// Turns the parenthesised five numbers of a key into braces: parenthesised
// aggregate initialisation is not accepted by every compiler we build with.
#define OBX_GUID_BRACED(...) ObxGuid{__VA_ARGS__}

#define OBX_IMPLEMENT_INTERFACE(Self, TypeName, Guid, ...)                                       \
  const Gwd& Self::staticKey() {                                                                \
    static const Gwd key = Gwd::RegisterGuid(OBX_GUID_BRACED Guid);                             \
    return key;                                                                                 \
  }                                                                                             \
  Reflection* Self::staticReflection() {                                                        \
    static Reflection* const r = obx::makeInterfaceReflection(                                  \
        TypeName, &Self::staticKey, &Self::ObxBaseInterface::staticReflection, {__VA_ARGS__}); \
    return r;                                                                                   \
  }                                                                                             \
  const Gwd& Self##_getSmartGwd() { return Self::staticKey(); }                                 \
  Reflection* Self##_getReflection() { return Self::staticReflection(); }
