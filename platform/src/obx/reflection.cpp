// The reflection base, the type registry, the simple types, sequence types,
// interface types and class reflections.
#include "obx/reflection.h"

#include <mutex>
#include <new>
#include <unordered_map>

#include "obx/any.h"
#include "obx/declare.h"
#include "obx/sequence.h"
#include "obx/typetraits.h"

namespace {

struct TypeRegistry {
  std::recursive_mutex mutex;  // sequenceOf registers while holding it
  std::unordered_map<kbu::OUString, Reflection*> byName;
  std::unordered_map<const ObxGuid*, Reflection*> byKey;
  std::unordered_map<Reflection*, Reflection*> sequences;
};

TypeRegistry& typeRegistry() {
  static TypeRegistry* r = new TypeRegistry;  // lives for the process, like the reflections
  return *r;
}

kbu::OUString ascii(const char* s) { return kbu::OUString::createFromAscii(s); }

template <class T>
class SimpleReflection final : public Reflection {
 public:
  SimpleReflection(TypeClass tc, const char* name) : Reflection(tc, ascii(name), sizeof(T), alignof(T)) {
    registerType();
  }
  void construct(void* m, const void* s) const override {
    if (s)
      new (m) T(*static_cast<const T*>(s));
    else
      new (m) T();
  }
  void destruct(void* m) const override { static_cast<T*>(m)->~T(); }
  void assign(void* d, const void* s) const override { *static_cast<T*>(d) = *static_cast<const T*>(s); }
  bool equals(const void* a, const void* b) const override {
    return *static_cast<const T*>(a) == *static_cast<const T*>(b);
  }
};

class VoidReflection final : public Reflection {
 public:
  VoidReflection() : Reflection(TypeClass::Void, ascii("void"), 0, 1) { registerType(); }
};

class SequenceReflection final : public Reflection {
 public:
  explicit SequenceReflection(Reflection* element)
      : Reflection(TypeClass::Sequence, ascii("[]") + element->getName(), sizeof(BaseSequence),
                   alignof(BaseSequence)),
        element_(element) {
    registerType();
  }
  void construct(void* m, const void* s) const override {
    if (s)
      new (m) BaseSequence(*static_cast<const BaseSequence*>(s));
    else
      new (m) BaseSequence(element_);
  }
  void destruct(void* m) const override { static_cast<BaseSequence*>(m)->~BaseSequence(); }
  void assign(void* d, const void* s) const override {
    *static_cast<BaseSequence*>(d) = *static_cast<const BaseSequence*>(s);
  }
  bool equals(const void* a, const void* b) const override {
    return *static_cast<const BaseSequence*>(a) == *static_cast<const BaseSequence*>(b);
  }
  Reflection* getElementType() const override { return element_; }

 private:
  Reflection* element_;
};

class InterfaceReflection final : public Reflection {
 public:
  InterfaceReflection(const char* name, const Gwd& key, ReflectionGetter base, std::vector<MethodDescription> methods)
      : Reflection(TypeClass::Interface, ascii(name), sizeof(XInterfaceRef), alignof(XInterfaceRef)),
        key_(key),
        base_(base),
        methods_(std::move(methods)) {
    registerType();
  }
  void construct(void* m, const void* s) const override {
    if (s)
      new (m) XInterfaceRef(*static_cast<const XInterfaceRef*>(s));
    else
      new (m) XInterfaceRef();
  }
  void destruct(void* m) const override { static_cast<XInterfaceRef*>(m)->~XInterfaceRef(); }
  void assign(void* d, const void* s) const override {
    *static_cast<XInterfaceRef*>(d) = *static_cast<const XInterfaceRef*>(s);
  }
  bool equals(const void* a, const void* b) const override {
    return *static_cast<const XInterfaceRef*>(a) == *static_cast<const XInterfaceRef*>(b);
  }
  const Gwd& getKey() const override { return key_; }
  Reflection* getBaseInterface() const override { return base_ ? base_() : nullptr; }
  int32_t getMethodCount() const override { return static_cast<int32_t>(methods_.size()); }
  const MethodDescription* getMethod(int32_t i) const override {
    return i >= 0 && i < getMethodCount() ? &methods_[static_cast<size_t>(i)] : nullptr;
  }
  ObxAny invokeMethod(Obx_XInterface* object, int32_t index, Sequence<ObxAny>& args) const override {
    const MethodDescription* m = getMethod(index);
    if (!m) return ObxAny();
    XInterfaceRef part;
    if (!object || !object->queryInterface(key_, part)) obx::throwIllegalArgument("object lacks the interface");
    return m->invoke(part.get(), args);
  }

 private:
  Gwd key_;
  ReflectionGetter base_;
  std::vector<MethodDescription> methods_;
};

}  // namespace

Reflection::Reflection(TypeClass typeClass, kbu::OUString name, size_t size, size_t alignment)
    : typeClass_(typeClass), name_(std::move(name)), size_(size), alignment_(alignment) {}

Reflection::~Reflection() = default;

void Reflection::registerType() {
  TypeRegistry& r = typeRegistry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.byName.emplace(name_, this);
  if (typeClass_ == TypeClass::Interface) r.byKey.emplace(&getKey().getGuid(), this);
}

void Reflection::construct(void*, const void*) const {}
void Reflection::destruct(void*) const {}
void Reflection::assign(void*, const void*) const {}
bool Reflection::equals(const void*, const void*) const { return true; }

void* Reflection::createValue(const void* source) const {
  if (size_ == 0) return nullptr;
  void* m = ::operator new(size_, std::align_val_t(alignment_));
  try {
    construct(m, source);
  } catch (...) {
    ::operator delete(m, std::align_val_t(alignment_));
    throw;
  }
  return m;
}

void Reflection::destroyValue(void* memory) const {
  if (!memory) return;
  destruct(memory);
  ::operator delete(memory, std::align_val_t(alignment_));
}

ObxAny Reflection::readValue(const void* memory) const {
  if (typeClass_ == TypeClass::Any) return *static_cast<const ObxAny*>(memory);
  return ObxAny(memory, const_cast<Reflection*>(this));
}

void Reflection::writeValue(void* memory, const ObxAny& value) const {
  switch (typeClass_) {
    case TypeClass::Void:
    case TypeClass::Class:
      return;
    case TypeClass::Any:
      *static_cast<ObxAny*>(memory) = value;
      return;
    default:
      break;
  }
  if (value.getReflection() == this) {
    assign(memory, value.getValue());
    return;
  }
  ObxAny converted = obx::convertValue(value, const_cast<Reflection*>(this));
  if (converted.getReflection() != this) obx::throwIllegalArgument("value does not convert");
  assign(memory, converted.getValue());
}

const FieldDescription* Reflection::getFieldDescription(int32_t) const { return nullptr; }

kbu::OUString Reflection::getFieldName(int32_t index) const {
  const FieldDescription* f = getFieldDescription(index);
  return f ? f->name : kbu::OUString();
}

Reflection* Reflection::getFieldType(int32_t index) const {
  const FieldDescription* f = getFieldDescription(index);
  return f ? f->type() : nullptr;
}

ObxAny Reflection::getField(const void*, int32_t) const { return ObxAny(); }
void Reflection::setField(void*, int32_t, const ObxAny&) const {}

void Reflection::throwCopy(const void*) const { obx::throwIllegalArgument("not an exception type"); }

kbu::OUString Reflection::getEnumName(int32_t) const { return kbu::OUString(); }
int32_t Reflection::getEnumValue(int32_t) const { return 0; }

const Gwd& Reflection::getKey() const {
  static const Gwd kNone;
  return kNone;
}

const MethodDescription* Reflection::getMethod(int32_t) const { return nullptr; }

bool Reflection::isInterfaceOf(const Reflection* other) const {
  if (typeClass_ != TypeClass::Interface) return false;
  for (const Reflection* r = this; r; r = r->getBaseInterface())
    if (r == other) return true;
  return false;
}

ObxAny Reflection::invokeMethod(Obx_XInterface*, int32_t, Sequence<ObxAny>&) const { return ObxAny(); }

XInterfaceRef Reflection::createInstance() const { return XInterfaceRef(); }

Reflection* Reflection::forName(const kbu::OUString& name) {
  TypeRegistry& r = typeRegistry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto it = r.byName.find(name);
  if (it != r.byName.end()) return it->second;
  static const kbu::OUString kSeq = ascii("[]");
  if (name.startsWith(kSeq)) {
    Reflection* element = forName(name.copy(2));
    if (element) return sequenceOf(element);
  }
  return nullptr;
}

Reflection* Reflection::forKey(const Gwd& key) {
  if (key.isEmpty()) return nullptr;
  TypeRegistry& r = typeRegistry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  auto it = r.byKey.find(&key.getGuid());
  return it == r.byKey.end() ? nullptr : it->second;
}

Reflection* Reflection::sequenceOf(Reflection* element) {
  if (!element) return nullptr;
  TypeRegistry& r = typeRegistry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  Reflection*& seq = r.sequences[element];
  if (!seq) seq = new SequenceReflection(element);
  return seq;
}

Reflection* Void_getReflection() {
  static Reflection* const r = new VoidReflection;
  return r;
}

#define OBX_SIMPLE(Fn, T, TC, Name)                                 \
  Reflection* Fn() {                                                \
    static Reflection* const r = new SimpleReflection<T>(TC, Name); \
    return r;                                                       \
  }
OBX_SIMPLE(BOOL_getReflection, unsigned char, TypeClass::Bool, "BOOL")
OBX_SIMPLE(BYTE_getReflection, unsigned char, TypeClass::Byte, "BYTE")
OBX_SIMPLE(Char_getReflection, char16_t, TypeClass::Char, "Char")
OBX_SIMPLE(INT16_getReflection, int16_t, TypeClass::Int16, "INT16")
OBX_SIMPLE(UINT16_getReflection, uint16_t, TypeClass::UInt16, "UINT16")
OBX_SIMPLE(INT32_getReflection, int32_t, TypeClass::Int32, "INT32")
OBX_SIMPLE(UINT32_getReflection, uint32_t, TypeClass::UInt32, "UINT32")
OBX_SIMPLE(Double_getReflection, double, TypeClass::Double, "Double")
OBX_SIMPLE(OUString_getReflection, kbu::OUString, TypeClass::String, "OUString")
OBX_SIMPLE(Any_getReflection, ObxAny, TypeClass::Any, "Any")
#undef OBX_SIMPLE

ClassReflection::ClassReflection(kbu::OUString implementationName, CreateFunction create)
    : Reflection(TypeClass::Class, std::move(implementationName), 0, 1), create_(create) {}

XInterfaceRef ClassReflection::createInstance() const { return create_ ? create_() : XInterfaceRef(); }

Reflection* obx::makeInterfaceReflection(const char* name, const Gwd& (*key)(), ReflectionGetter base,
                                         std::vector<MethodDescription> methods) {
  return new InterfaceReflection(name, key(), base, std::move(methods));
}

const Gwd& XInterface::staticKey() {
  static const Gwd key = Gwd::RegisterGuid(ObxGuid{0x8E2F1C40, 0x5A1B, 0x11D1, 0x9C3A00A0, 0x24B1E7C2});
  return key;
}

Reflection* XInterface::staticReflection() {
  static Reflection* const r = obx::makeInterfaceReflection("com.zor.brix.vmp.XInterface", &XInterface::staticKey,
                                                            nullptr, {});
  return r;
}

const Gwd& XInterface_getSmartGwd() { return XInterface::staticKey(); }
Reflection* XInterface_getReflection() { return XInterface::staticReflection(); }
