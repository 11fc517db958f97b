// The process-wide registry of property types by name (private to the
// object model).
//
// Thread safety: one reader-writer lock guards the map; lookups and walks
// take it shared, registration and removal exclusively. A walk must not
// register or unregister types from inside its visitor.
#pragma once

#include <type_traits>

#include "objectmodel/propertytype.h"

namespace cxreg {

// Adds `type` under its name unless the name is taken (the first one stays).
void Register(CxPropertyType* type);
// Removes the entry of `type`'s name when it is `type`.
void Unregister(CxPropertyType* type);
// The type registered under exactly `name`, or null.
CxPropertyType* Find(const kbu::OUString& name);
// Calls visit(type, ctx) for every registered type, oldest registration
// first.
void ForEach(void (*visit)(CxPropertyType*, void*), void* ctx);

template <class F>
void ForEachType(F&& visit) {
  ForEach([](CxPropertyType* t, void* ctx) { (*static_cast<std::remove_reference_t<F>*>(ctx))(t); },
          &visit);
}

}  // namespace cxreg
