#include "obx/lang.h"

#include "obx/declare.h"

Reflection* ObxGuid_getReflection() {
  static Reflection* const r = obx::StructBuilder<ObxGuid>("com.zor.brix.vmp.Guid")
                                   .field("Data1", &ObxGuid::Data1)
                                   .field("Data2", &ObxGuid::Data2)
                                   .field("Data3", &ObxGuid::Data3)
                                   .field("Data4", &ObxGuid::Data4)
                                   .field("Data5", &ObxGuid::Data5)
                                   .build();
  return r;
}

Reflection* EventObject_getReflection() {
  static Reflection* const r =
      obx::StructBuilder<EventObject>("com.zor.brix.vmp.EventObject").field("Source", &EventObject::Source).build();
  return r;
}

OBX_IMPLEMENT_INTERFACE(XEventListener, "com.zor.brix.vmp.XEventListener",
                        (0xAE6D1D4D, 0x1FCC, 0x4603, 0xBFFD2C24, 0x7710383B), OBX_METHOD(XEventListener, disposing))

OBX_IMPLEMENT_INTERFACE(XComponent, "com.zor.brix.vmp.XComponent", (0x7FB2C9EF, 0x5BB7, 0x4ED7, 0x84DE5918, 0xF5F3DCD0),
                        OBX_METHOD(XComponent, dispose), OBX_METHOD(XComponent, addEventListener),
                        OBX_METHOD(XComponent, removeEventListener))

OBX_IMPLEMENT_INTERFACE(XAggregation, "com.zor.brix.vmp.XAggregation",
                        (0xC64C67E8, 0xA5BE, 0x4A86, 0xAF0E91A0, 0x5AD3860F), OBX_METHOD(XAggregation, setDelegator),
                        OBX_METHOD(XAggregation, queryAggregation))

OBX_IMPLEMENT_INTERFACE(XCloneable, "com.zor.brix.vmp.XCloneable", (0x9DBF5C76, 0x3B9D, 0x40A0, 0x8B28369D, 0x990EDCAF),
                        OBX_METHOD(XCloneable, createClone))

OBX_IMPLEMENT_INTERFACE(XAssignable, "com.zor.brix.vmp.XAssignable",
                        (0xA73C42B4, 0xBE0F, 0x4C77, 0xBB3296A4, 0xD5845253), OBX_METHOD(XAssignable, assign))
