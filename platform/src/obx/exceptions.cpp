#include "obx/exceptions.h"

#include "obx/declare.h"

Exception::Exception(const kbu::OUString& message, const XInterfaceRef& context)
    : pyx::OBaseException(message.toUtf8()), Message(message), Context(context) {}

const pyx::OClassInfo& Exception::classInfo() {
  static const pyx::OClassInfo info("Exception", &pyx::OBaseException::classInfo());
  return info;
}

kbu::OUString Exception::getName() const { return Exception_getReflection()->getName(); }
Reflection* Exception::getReflection() const { return Exception_getReflection(); }

Reflection* Exception_getReflection() {
  static Reflection* const r = obx::StructBuilder<Exception>("com.zor.brix.vmp.Exception")
                                   .field("Message", &Exception::Message)
                                   .field("Context", &Exception::Context)
                                   .buildException();
  return r;
}

#define OBX_PLATFORM_EXCEPTION(Name, Base)                                                              \
  OBX_IMPLEMENT_EXCEPTION_INFO(Name, Base, #Name)                                                       \
  Reflection* Name##_getReflection() {                                                                  \
    static Reflection* const r = obx::StructBuilder<Name>("com.zor.brix.vmp." #Name).base<Base>().buildException(); \
    return r;                                                                                           \
  }

OBX_PLATFORM_EXCEPTION(IllegalArgumentException, Exception)
OBX_PLATFORM_EXCEPTION(UnknownPropertyException, Exception)
OBX_PLATFORM_EXCEPTION(IndexOutOfBoundsException, Exception)
OBX_PLATFORM_EXCEPTION(IncompatibleProtocolException, Exception)
OBX_PLATFORM_EXCEPTION(RuntimeException, Exception)
OBX_PLATFORM_EXCEPTION(DisposedException, RuntimeException)
OBX_PLATFORM_EXCEPTION(ObxSystemException, RuntimeException)

OBX_IMPLEMENT_EXCEPTION_INFO(WrappedTargetException, Exception, "WrappedTargetException")

Reflection* WrappedTargetException_getReflection() {
  static Reflection* const r = obx::StructBuilder<WrappedTargetException>("com.zor.brix.vmp.WrappedTargetException")
                                   .base<Exception>()
                                   .field("TargetException", &WrappedTargetException::TargetException)
                                   .buildException();
  return r;
}

void obx::throwIllegalArgument(const char* what) {
  pyxThrow(new IllegalArgumentException(kbu::OUString::createFromAscii(what), XInterfaceRef()));
}
