/*
 * Supplies the runtime descriptions of three container interfaces: element access, indexed
 * reading, and a container that inserts and removes by index. Each macro call binds the C++ type
 * to its textual name, its key and its listed methods, and the key is what interface queries match
 * on.
 */
#include "obx/container.h"

#include "obx/declare.h"

OBX_IMPLEMENT_INTERFACE(XElementAccess, "com.zor.brix.vmp.XElementAccess",
                        (0x1035F94E, 0xF99F, 0x48C2, 0x8CEFC5C3, 0x4B8AEC0C), OBX_METHOD(XElementAccess, getElementType),
                        OBX_METHOD(XElementAccess, hasElements))

OBX_IMPLEMENT_INTERFACE(XIndexAccess, "com.zor.brix.vmp.XIndexAccess",
                        (0x4B75FB17, 0x406E, 0x4890, 0x8AA93767, 0xCB3360E1), OBX_METHOD(XIndexAccess, getCount),
                        OBX_METHOD(XIndexAccess, getByIndex))

OBX_IMPLEMENT_INTERFACE(XIndexFactoryContainer, "com.zor.brix.vmp.XIndexFactoryContainer",
                        (0xCAE92F7C, 0x79B1, 0x4551, 0x9A7E7877, 0x2A5360DB),
                        OBX_METHOD(XIndexFactoryContainer, insertNewByIndex),
                        OBX_METHOD(XIndexFactoryContainer, removeByIndex), OBX_METHOD(XIndexFactoryContainer, clear))
