// Class descriptions (XIdlClass): every reflection has one (its name and type
// class), and implementation classes get one from createStandardClass: a name,
// a superclass and the interfaces the class implements, in order.
//
// Thread safety: descriptions are immutable; getIdlClass builds each
// reflection's description once under a lock.
#pragma once

#include <vector>

#include "obx/declare.h"
#include "obx/sequence.h"
#include "obx/typetraits.h"
#include "obx/xinterface.h"

OBX_DECLARE_TYPE(TypeClass)

class XIdlClass : public XInterface {
  OBX_INTERFACE(XIdlClass, XInterface)
  virtual kbu::OUString getName() = 0;
  virtual TypeClass getTypeClass() = 0;
  virtual Sequence<XIdlClassRef> getSuperclasses() = 0;
  virtual Sequence<XIdlClassRef> getInterfaces() = 0;
};
OBX_INTERFACE_REF(XIdlClass)

namespace obx {

// The description of a type (for a class reflection: the class's name).
XIdlClassRef getIdlClass(Reflection* type);
// The description of an implementation class.
XIdlClassRef createStandardClass(const kbu::OUString& name, const XIdlClassRef& superclass,
                                 const std::vector<Reflection*>& interfaces);
// The reflection a description made by getIdlClass stands for; null for
// standard classes and foreign descriptions.
Reflection* reflectionOf(const XIdlClassRef& idlClass);

}  // namespace obx
