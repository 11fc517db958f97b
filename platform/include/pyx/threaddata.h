// OThreadData: a process-wide slot that holds one pointer per thread. A thread
// sees null until it stores a value; values are not owned and are not cleaned
// up when a thread ends.
//
// Thread safety: getData and setData may be called from any thread and touch
// only the calling thread's value. The slot must outlive every use of it.
#pragma once

#include <pthread.h>

namespace pyx {

class OThreadData {
 public:
  OThreadData();
  OThreadData(const OThreadData&) = delete;
  OThreadData& operator=(const OThreadData&) = delete;
  ~OThreadData();

  // Stores the calling thread's value; answers false when the slot could not
  // be created or the value not stored.
  bool setData(void* data);
  // The calling thread's value; null when none was stored.
  void* getData() const;

 private:
  pthread_key_t key_{};
  bool valid_ = false;
};

}  // namespace pyx
