// The component model's exceptions. All derive from Exception, which carries
// a message and a context (the object that raised it, may be empty), and from
// pyx::OBaseException: they are created on the heap, handed to
// pyxEngulfException and thrown by pointer (pyxThrow); handlers catch
// pyx::OBaseException*, salvage it and test the class with pyxMatchException.
//
//   Exception
//     IllegalArgumentException      a value or argument that is refused
//     UnknownPropertyException      no property of that name
//     IndexOutOfBoundsException     an index outside a container
//     WrappedTargetException        another exception carried as TargetException
//     IncompatibleProtocolException a peer that speaks another protocol
//     RuntimeException
//       DisposedException           the object was disposed or is gone
//       ObxSystemException          the component system failed (a broken
//                                   connection)
//
// Each class has its class-info record (classInfo(), named after the class),
// its reflection (<Name>_getReflection(), fields Message and Context, plus
// TargetException for WrappedTargetException) and getName(), the full type
// name. A class declared elsewhere the same way: OBX_EXCEPTION_BODY in the
// class, OBX_DECLARE_TYPE after it, OBX_IMPLEMENT_EXCEPTION_INFO and a
// reflection built with StructBuilder::buildException in its .cpp.
#pragma once

#include "kbu/oustring.h"
#include "obx/declare.h"
#include "obx/typetraits.h"
#include "obx/xinterface.h"
#include "pyx/exception.h"

class Exception : public pyx::OBaseException {
 public:
  Exception() = default;
  Exception(const kbu::OUString& message, const XInterfaceRef& context);
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;
  ~Exception() override = default;

  static const pyx::OClassInfo& classInfo();
  const pyx::OClassInfo& getClassInfo() const override { return classInfo(); }
  Exception* clone() const override { return new Exception(*this); }
  // The full type name of the exception's own class.
  virtual kbu::OUString getName() const;
  // The reflection of the exception's own class.
  virtual Reflection* getReflection() const;

  kbu::OUString Message;
  XInterfaceRef Context;
};
OBX_DECLARE_TYPE(Exception)

#define OBX_EXCEPTION_BODY(Name, Base)                                                         \
 public:                                                                                       \
  Name() = default;                                                                            \
  Name(const kbu::OUString& message, const XInterfaceRef& context) : Base(message, context) {} \
  Name(const Name&) = default;                                                                 \
  Name& operator=(const Name&) = default;                                                      \
  static const pyx::OClassInfo& classInfo();                                                   \
  const pyx::OClassInfo& getClassInfo() const override { return classInfo(); }                 \
  Name* clone() const override { return new Name(*this); }                                     \
  kbu::OUString getName() const override;                                                      \
  Reflection* getReflection() const override;

// In the .cpp of an exception class: its class-info record (base: Base's),
// getName and getReflection.
#define OBX_IMPLEMENT_EXCEPTION_INFO(Name, Base, ClassInfoName)                   \
  const pyx::OClassInfo& Name::classInfo() {                                      \
    static const pyx::OClassInfo info(ClassInfoName, &Base::classInfo());         \
    return info;                                                                  \
  }                                                                               \
  kbu::OUString Name::getName() const { return Name##_getReflection()->getName(); } \
  Reflection* Name::getReflection() const { return Name##_getReflection(); }

class IllegalArgumentException : public Exception {
  OBX_EXCEPTION_BODY(IllegalArgumentException, Exception)
};
OBX_DECLARE_TYPE(IllegalArgumentException)

class UnknownPropertyException : public Exception {
  OBX_EXCEPTION_BODY(UnknownPropertyException, Exception)
};
OBX_DECLARE_TYPE(UnknownPropertyException)

class IndexOutOfBoundsException : public Exception {
  OBX_EXCEPTION_BODY(IndexOutOfBoundsException, Exception)
};
OBX_DECLARE_TYPE(IndexOutOfBoundsException)

class WrappedTargetException : public Exception {
  OBX_EXCEPTION_BODY(WrappedTargetException, Exception)
  WrappedTargetException(const kbu::OUString& message, const XInterfaceRef& context, const ObxAny& target)
      : Exception(message, context), TargetException(target) {}

  // The wrapped exception (see ExceptionBaseReflection::wrapException).
  ObxAny TargetException;
};
OBX_DECLARE_TYPE(WrappedTargetException)

class IncompatibleProtocolException : public Exception {
  OBX_EXCEPTION_BODY(IncompatibleProtocolException, Exception)
};
OBX_DECLARE_TYPE(IncompatibleProtocolException)

class RuntimeException : public Exception {
  OBX_EXCEPTION_BODY(RuntimeException, Exception)
};
OBX_DECLARE_TYPE(RuntimeException)

class DisposedException : public RuntimeException {
  OBX_EXCEPTION_BODY(DisposedException, RuntimeException)
};
OBX_DECLARE_TYPE(DisposedException)

class ObxSystemException : public RuntimeException {
  OBX_EXCEPTION_BODY(ObxSystemException, RuntimeException)
};
OBX_DECLARE_TYPE(ObxSystemException)
