// Type descriptors. One process-wide Reflection exists per type of the
// component model; reflections are compared by identity. Every kind of type is
// described fully, so that code that knows nothing of a type at compile time
// (a remote bridge) can create, copy, compare, read and write its values,
// walk its fields and call its operations:
//
//   simple types   size, construction, copy, comparison
//   enums          the value names and numbers
//   structures     fields by index (base fields first), in-place
//                  construction (default or copy) and destruction
//   exceptions     as structures, plus throwing a copy
//   sequences      the element type (values are BaseSequence objects)
//   interfaces     the key, the base interface and each own operation with
//                  its parameter and result types; invokeMethod calls one
//   classes        implementation descriptions (name, create function); they
//                  have no values
//
// Value memory: a block of getSize() bytes aligned to getAlignment(), brought
// to life by construct() and ended by destruct(). An interface value is an
// XInterfaceRef; an "Any" value is an ObxAny.
//
// Thread safety: reflections are immutable once built and may be read from
// any thread. The registry (forName, forKey, sequenceOf) takes its own lock.
// Reflections live until the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kbu/oustring.h"
#include "obx/guid.h"
#include "obx/xinterface.h"

class ObxAny;
class BaseSequence;
template <class T>
class Sequence;
class XIdlClass;
using XIdlClassRef = obx::TRef<XIdlClass>;

enum class TypeClass : int32_t {
  Void,
  Bool,
  Byte,
  Char,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Double,
  String,
  Any,
  Enum,
  Struct,
  Exception,
  Sequence,
  Interface,
  Class,
};

namespace obx {
// Numbers, BOOL, Char and enums: the fixed-size values that convert among
// each other.
inline bool isNumeric(TypeClass tc) {
  switch (tc) {
    case TypeClass::Bool:
    case TypeClass::Byte:
    case TypeClass::Char:
    case TypeClass::Int16:
    case TypeClass::UInt16:
    case TypeClass::Int32:
    case TypeClass::UInt32:
    case TypeClass::Double:
    case TypeClass::Enum:
      return true;
    default:
      return false;
  }
}
}  // namespace obx

// Builds (on first call) and answers one reflection.
using ReflectionGetter = Reflection* (*)();

// In: read by the callee. InOut: a non-const reference; the callee may read it
// and its value after the call travels back.
enum class ParamMode : int32_t { In, InOut };

struct ParameterDescription {
  ReflectionGetter type;
  ParamMode mode;
};

struct MethodDescription {
  kbu::OUString name;
  ReflectionGetter returnType;  // the void reflection for no result
  std::vector<ParameterDescription> parameters;
  // Calls the operation on `iface` (the part of an object implementing the
  // interface) with one value per parameter, converting each to the
  // parameter's type; InOut values are written back into `args`. Throws
  // IllegalArgumentException for a wrong argument count or a value that does
  // not convert; exceptions of the operation pass through.
  ObxAny (*invoke)(XInterface* iface, Sequence<ObxAny>& args);
};

// Reads and writes one field of a structure.
class FieldAccess {
 public:
  virtual ~FieldAccess() = default;
  virtual ObxAny get(const void* object) const = 0;
  // Converts `value` to the field's type; IllegalArgumentException when it
  // does not convert.
  virtual void set(void* object, const ObxAny& value) const = 0;
};

struct FieldDescription {
  kbu::OUString name;
  ReflectionGetter type;
  std::shared_ptr<const FieldAccess> access;
};

class Reflection {
 public:
  Reflection(TypeClass typeClass, kbu::OUString name, size_t size, size_t alignment);
  virtual ~Reflection();
  Reflection(const Reflection&) = delete;
  Reflection& operator=(const Reflection&) = delete;

  TypeClass getTypeClass() const { return typeClass_; }
  const kbu::OUString& getName() const { return name_; }
  size_t getSize() const { return size_; }
  size_t getAlignment() const { return alignment_; }
  // The class description of this type (built once).
  XIdlClassRef getIdlClass();

  // Value memory. `source` null constructs the default value.
  virtual void construct(void* memory, const void* source) const;
  virtual void destruct(void* memory) const;
  virtual void assign(void* target, const void* source) const;
  virtual bool equals(const void* a, const void* b) const;
  // A heap block holding a new value (a copy of `source` when given); null
  // for a type of size 0. Release it with destroyValue.
  void* createValue(const void* source) const;
  void destroyValue(void* memory) const;
  // The value at `memory` as an ObxAny (an "Any" value is answered itself).
  ObxAny readValue(const void* memory) const;
  // Stores `value` at `memory`, converting it to this type;
  // IllegalArgumentException when it does not convert.
  void writeValue(void* memory, const ObxAny& value) const;

  // Structures and exceptions: fields in index order, base fields first.
  // Other kinds have none: getField answers void, setField writes nothing.
  virtual Reflection* getBaseType() const { return nullptr; }
  virtual int32_t getFieldCount() const { return 0; }
  virtual const FieldDescription* getFieldDescription(int32_t index) const;
  kbu::OUString getFieldName(int32_t index) const;
  Reflection* getFieldType(int32_t index) const;
  // An index that names no field reads as void and writes nothing.
  virtual ObxAny getField(const void* object, int32_t index) const;
  virtual void setField(void* object, int32_t index, const ObxAny& value) const;

  // Exceptions: throws a heap copy of the exception at `object` by pointer.
  // Other kinds throw IllegalArgumentException.
  [[noreturn]] virtual void throwCopy(const void* object) const;

  // Sequences: the element type; null for other kinds.
  virtual Reflection* getElementType() const { return nullptr; }

  // Enums: the declared values in order; the first is the default.
  virtual int32_t getEnumCount() const { return 0; }
  virtual kbu::OUString getEnumName(int32_t index) const;
  virtual int32_t getEnumValue(int32_t index) const;

  // Interfaces: the key (empty for other kinds), the base interface (null
  // for XInterface) and the interface's own operations, in index order.
  virtual const Gwd& getKey() const;
  virtual Reflection* getBaseInterface() const { return nullptr; }
  virtual int32_t getMethodCount() const { return 0; }
  virtual const MethodDescription* getMethod(int32_t index) const;
  // True when this is `other` or derives from it (interfaces only).
  bool isInterfaceOf(const Reflection* other) const;
  // Calls operation `index` on the object behind `object` (asked for this
  // interface's key). An index at or beyond getMethodCount() calls nothing
  // and answers void. An empty object, or one lacking the interface, gives
  // IllegalArgumentException.
  virtual ObxAny invokeMethod(Obx_XInterface* object, int32_t index, Sequence<ObxAny>& args) const;

  // Class reflections: a new instance of the implementation, or empty.
  virtual XInterfaceRef createInstance() const;

  // The registered type of a name; "[]" + a registered name gives that
  // element's sequence type. Null when unknown.
  static Reflection* forName(const kbu::OUString& name);
  // The interface reflection registered for a key, or null.
  static Reflection* forKey(const Gwd& key);
  // The process-wide sequence type of an element type, built on first use.
  static Reflection* sequenceOf(Reflection* element);

 protected:
  // Enters the reflection in the name registry (and the key registry for
  // interfaces). Called by the constructors of registered kinds.
  void registerType();

 private:
  TypeClass typeClass_;
  kbu::OUString name_;
  size_t size_;
  size_t alignment_;
};

// The simple types.
Reflection* Void_getReflection();
Reflection* BOOL_getReflection();
Reflection* BYTE_getReflection();
Reflection* Char_getReflection();
Reflection* INT16_getReflection();
Reflection* UINT16_getReflection();
Reflection* INT32_getReflection();
Reflection* UINT32_getReflection();
Reflection* Double_getReflection();
Reflection* OUString_getReflection();
Reflection* Any_getReflection();

// The description of an implementation class: its name and, when it can be
// created by name, its create function. Classes are compared by identity;
// getImplementation takes one to find the object behind an interface.
class ClassReflection : public Reflection {
 public:
  using CreateFunction = XInterfaceRef (*)();
  explicit ClassReflection(kbu::OUString implementationName, CreateFunction create = nullptr);
  const kbu::OUString& getImplementationName() const { return getName(); }
  XInterfaceRef createInstance() const override;

 private:
  CreateFunction create_;
};
