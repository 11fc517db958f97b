// The property-set components through which objects and lists of objects
// cross the component model under conversion 0. They belong to the calendar
// service; the object model reaches them only through this hook, which the
// service installs once at start-up.
//
// Without an installed hook, objects and object lists converted with
// conversion 0 give the void value, and no incoming property set is known as
// one of the system's own.
//
// Thread safety: set the hook before other threads convert values; the
// hook's operations are called from any thread and lock the data
// environment's mutex themselves.
#pragma once

#include "obx/beans.h"
#include "obx/container.h"

class CxDataEnvironment;
class CxList;
class CxObject;

class ICxPropertySetFactory {
 public:
  // The property-set component that stands for `object` in `env` (made and
  // attached on first request).
  virtual XPropertySetRef GetPropertySet(const CxDataEnvironment* env, CxObject* object) = 0;
  // The index container component that stands for `list`, a list of objects.
  virtual XIndexFactoryContainerRef GetPropertySetList(const CxDataEnvironment* env, CxList* list) = 0;
  // The object behind `set` when it is one of the system's own property-set
  // components; null otherwise.
  virtual CxObject* GetWrappedObject(const XPropertySetRef& set) = 0;

 protected:
  ~ICxPropertySetFactory() = default;
};

// Installs (or, with null, removes) the process-wide factory; not owned.
void CxSetPropertySetFactory(ICxPropertySetFactory* factory);
ICxPropertySetFactory* CxGetPropertySetFactory();
