#include "obx/outputstream.h"

#include "obx/declare.h"

OBX_IMPLEMENT_INTERFACE(XOutputStream, "com.zor.brix.vmp.XOutputStream",
                        (0xDA6B80F4, 0xD126, 0x44B1, 0x9459FAF0, 0x2C653B9D), OBX_METHOD(XOutputStream, writeBytes),
                        OBX_METHOD(XOutputStream, flush))
