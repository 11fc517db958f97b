/*
 * Supplies the class-info records and the reflection descriptors for the two exceptions, each
 * descriptor naming Exception as base and adding no field of its own, so only what Exception holds
 * is described.
 */
#include "client_api/exceptions.h"

OBX_IMPLEMENT_EXCEPTION_INFO(AccessDeniedException, Exception, "AccessDeniedException")
OBX_IMPLEMENT_EXCEPTION_INFO(ContainerNotExistsException, Exception, "ContainerNotExistsException")

Reflection* AccessDeniedException_getReflection() {
  static Reflection* const r = obx::StructBuilder<AccessDeniedException>("com.zor.brix.schedule.AccessDeniedException")
                                   .base<Exception>()
                                   .buildException();
  return r;
}

Reflection* ContainerNotExistsException_getReflection() {
  // Built on the first call; later calls return the same pointer.
  static Reflection* const r =
      obx::StructBuilder<ContainerNotExistsException>("com.zor.brix.schedule.ContainerNotExistsException")
          .base<Exception>()
          .buildException();
  return r;
}
