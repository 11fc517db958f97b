#include "obx/idlclass.h"

#include <mutex>
#include <unordered_map>

#include "obx/declare.h"
#include "obx/object.h"

Reflection* TypeClass_getReflection() {
  static Reflection* const r = obx::buildEnum<TypeClass>(
      "com.zor.brix.vmp.TypeClass",
      {{"VOID", TypeClass::Void},       {"BOOL", TypeClass::Bool},           {"BYTE", TypeClass::Byte},
       {"CHAR", TypeClass::Char},       {"INT16", TypeClass::Int16},         {"UINT16", TypeClass::UInt16},
       {"INT32", TypeClass::Int32},     {"UINT32", TypeClass::UInt32},       {"DOUBLE", TypeClass::Double},
       {"STRING", TypeClass::String},   {"ANY", TypeClass::Any},             {"ENUM", TypeClass::Enum},
       {"STRUCT", TypeClass::Struct},   {"EXCEPTION", TypeClass::Exception}, {"SEQUENCE", TypeClass::Sequence},
       {"INTERFACE", TypeClass::Interface}, {"CLASS", TypeClass::Class}});
  return r;
}

OBX_IMPLEMENT_INTERFACE(XIdlClass, "com.zor.brix.vmp.XIdlClass", (0x75B6FBCD, 0x40DA, 0x4B93, 0xAAB3A9BA, 0xF2D390BC),
                        OBX_METHOD(XIdlClass, getName), OBX_METHOD(XIdlClass, getTypeClass),
                        OBX_METHOD(XIdlClass, getSuperclasses), OBX_METHOD(XIdlClass, getInterfaces))

namespace {

Reflection* idlClassImplReflection() {
  static Reflection* const r = new ClassReflection(kbu::OUString::createFromAscii("OIdlClass"));
  return r;
}

// One description; immutable after construction.
class OIdlClass final : public obx::OImplHelper<ObxObject, XIdlClass> {
 public:
  OIdlClass(kbu::OUString name, TypeClass typeClass, Reflection* type, Sequence<XIdlClassRef> supers,
            Sequence<XIdlClassRef> interfaces)
      : name_(std::move(name)),
        typeClass_(typeClass),
        type_(type),
        supers_(std::move(supers)),
        interfaces_(std::move(interfaces)) {}

  kbu::OUString getName() override { return name_; }
  TypeClass getTypeClass() override { return typeClass_; }
  Sequence<XIdlClassRef> getSuperclasses() override { return supers_; }
  Sequence<XIdlClassRef> getInterfaces() override { return interfaces_; }
  void* getImplementation(Reflection* r) override {
    if (!r) return idlClassImplReflection();
    if (r == idlClassImplReflection()) return this;
    return ObxObject::getImplementation(r);
  }
  Reflection* type() const { return type_; }

 private:
  const kbu::OUString name_;
  const TypeClass typeClass_;
  Reflection* const type_;
  const Sequence<XIdlClassRef> supers_;
  const Sequence<XIdlClassRef> interfaces_;
};

struct IdlClassCache {
  std::mutex mutex;
  std::unordered_map<Reflection*, XIdlClassRef> byType;
};

IdlClassCache& cache() {
  static IdlClassCache* c = new IdlClassCache;  // kept for the process
  return *c;
}

}  // namespace

XIdlClassRef obx::getIdlClass(Reflection* type) {
  if (!type) return XIdlClassRef();
  IdlClassCache& c = cache();
  {
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.byType.find(type);
    if (it != c.byType.end()) return it->second;
  }
  Reflection* base = type->getTypeClass() == TypeClass::Interface ? type->getBaseInterface() : type->getBaseType();
  Sequence<XIdlClassRef> supers;
  if (base) supers = Sequence<XIdlClassRef>{getIdlClass(base)};
  XIdlClassRef made = new OIdlClass(type->getName(), type->getTypeClass(), type, supers, {});
  std::lock_guard<std::mutex> lock(c.mutex);
  return c.byType.emplace(type, made).first->second;  // a description made meanwhile wins
}

XIdlClassRef obx::createStandardClass(const kbu::OUString& name, const XIdlClassRef& superclass,
                                      const std::vector<Reflection*>& interfaces) {
  Sequence<XIdlClassRef> supers;
  if (superclass.is()) supers = Sequence<XIdlClassRef>{superclass};
  Sequence<XIdlClassRef> ifaces(static_cast<int32_t>(interfaces.size()));
  for (size_t i = 0; i < interfaces.size(); ++i) ifaces[static_cast<int32_t>(i)] = getIdlClass(interfaces[i]);
  return new OIdlClass(name, TypeClass::Class, nullptr, supers, ifaces);
}

Reflection* obx::reflectionOf(const XIdlClassRef& idlClass) {
  if (!idlClass.is()) return nullptr;
  auto* impl = static_cast<OIdlClass*>(idlClass->getImplementation(idlClassImplReflection()));
  return impl ? impl->type() : nullptr;
}

XIdlClassRef Reflection::getIdlClass() { return obx::getIdlClass(this); }
