// Byte output streams of the component model: the sink that writers of
// exported text (the calendar export filters) put their bytes into. The
// platform's KtStream adapters implement it.
#pragma once

#include "obx/sequence.h"
#include "obx/typetraits.h"

class XOutputStream : public XInterface {
  OBX_INTERFACE(XOutputStream, XInterface)
  // Appends `data` to the stream. A stream that cannot take the bytes throws
  // ObxSystemException.
  virtual void writeBytes(const Sequence<unsigned char>& data) = 0;
  // Passes what is buffered on to the underlying store.
  virtual void flush() = 0;
};
OBX_INTERFACE_REF(XOutputStream)
