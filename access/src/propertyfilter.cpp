/*
 * Supplies a default-constructed filter context, owned by the caller.
 */
#include "access/propertyfilter.h"

std::unique_ptr<CxPropertyFilterContext> CxPropertyFilter::CreateContext() {
  return std::make_unique<CxPropertyFilterContext>();
}
