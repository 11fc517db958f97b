// XQueryListener: the callback through which live queries push change lists.
// Both operations arrive on worker threads of the data view's process; an
// implementation must accept them from any thread.
#pragma once

#include "client_api/structures.h"
#include "obx/lang.h"

class XQueryListener : public XEventListener {
  OBX_INTERFACE(XQueryListener, XEventListener)
  // 0: the initial result in one call (rows of kind 2, then one row of kind
  // 4), afterwards change lists of kinds 1 (removed), 2 (inserted) and 3
  // (modified).
  virtual void updateQuery(const CxMappedPropertyList<CxPropertySetUpdate>& updates) = 0;
  // 1: the live query could not be opened; `error` wraps the exception
  // (ExceptionBaseReflection::wrapException).
  virtual void queryFailed(const ObxAny& error) = 0;
};
OBX_INTERFACE_REF(XQueryListener)
