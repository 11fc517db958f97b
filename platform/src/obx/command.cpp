/*
 * Supplies the runtime description of the XCommandExecutor interface and its `execute` method.
 */
#include "obx/command.h"

#include "obx/declare.h"

OBX_IMPLEMENT_INTERFACE(XCommandExecutor, "com.zor.brix.vmp.XCommandExecutor",
                        (0x3C1E4B32, 0x4760, 0x45FF, 0xA087E00A, 0x50F06E2E), OBX_METHOD(XCommandExecutor, execute))
