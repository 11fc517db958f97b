// The system's two exceptions. Both carry only the message and context of
// Exception and are thrown like every component-model exception: created on
// the heap, engulfed and thrown by pointer (pyxThrow); handlers test them with
// pyxMatchException(AccessDeniedException::classInfo(), e).
//
//   AccessDeniedException        a refused login, a session that may not read
//                                the owner's calendar, or a server-to-server
//                                connection without a usable data view
//   ContainerNotExistsException  an owner, container type or container that
//                                does not exist or cannot be reached
#pragma once

#include "obx/exceptions.h"

class AccessDeniedException : public Exception {
  OBX_EXCEPTION_BODY(AccessDeniedException, Exception)
};
OBX_DECLARE_TYPE(AccessDeniedException)

class ContainerNotExistsException : public Exception {
  OBX_EXCEPTION_BODY(ContainerNotExistsException, Exception)
};
OBX_DECLARE_TYPE(ContainerNotExistsException)
