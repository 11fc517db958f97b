// Indexed containers.
#pragma once

#include <cstdint>

#include "obx/idlclass.h"
#include "obx/typetraits.h"

class XElementAccess : public XInterface {
  OBX_INTERFACE(XElementAccess, XInterface)
  // The description of the elements' type.
  virtual XIdlClassRef getElementType() = 0;
  virtual bool hasElements() = 0;
};
OBX_INTERFACE_REF(XElementAccess)

class XIndexAccess : public XElementAccess {
  OBX_INTERFACE(XIndexAccess, XElementAccess)
  virtual int32_t getCount() = 0;
  // IndexOutOfBoundsException outside 0 <= index < getCount().
  virtual ObxAny getByIndex(int32_t index) = 0;
};
OBX_INTERFACE_REF(XIndexAccess)

class XIndexFactoryContainer : public XIndexAccess {
  OBX_INTERFACE(XIndexFactoryContainer, XIndexAccess)
  // Creates a default element at `index` (getCount() appends) and answers it.
  virtual ObxAny insertNewByIndex(int32_t index) = 0;
  virtual void removeByIndex(int32_t index) = 0;
  virtual void clear() = 0;
};
OBX_INTERFACE_REF(XIndexFactoryContainer)
