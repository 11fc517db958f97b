// Commands: an object that runs named commands.
#pragma once

#include "obx/typetraits.h"

class XCommandExecutor : public XInterface {
  OBX_INTERFACE(XCommandExecutor, XInterface)
  // Runs `command` with its argument (void when it takes none) and an
  // optional environment; answers the command's result.
  virtual ObxAny execute(const kbu::OUString& command, const ObxAny& argument, const XInterfaceRef& environment) = 0;
};
OBX_INTERFACE_REF(XCommandExecutor)
