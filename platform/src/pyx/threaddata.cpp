/*
 * Wraps a pthread key with one pointer per thread; no destructor is registered, so the caller must
 * free what the pointers refer to.
 */
#include "pyx/threaddata.h"

namespace pyx {

OThreadData::OThreadData() { valid_ = pthread_key_create(&key_, nullptr) == 0; }

OThreadData::~OThreadData() {
  if (valid_) pthread_key_delete(key_);
}

bool OThreadData::setData(void* data) { return valid_ && pthread_setspecific(key_, data) == 0; }

void* OThreadData::getData() const { return valid_ ? pthread_getspecific(key_) : nullptr; }

}  // namespace pyx
