#include "pyx/mutex.h"

namespace pyx {

OMutex* OMutex::getGlobalMutex() {
  // Never destroyed, so that static destructors may still take it.
  static OMutex* const global = new OMutex;
  return global;
}

}  // namespace pyx
