// OQueue<T>: an unbounded first-in first-out queue whose consumers block until
// an entry arrives. addTail never blocks (there is no limit of entries); a
// semaphore counts the queued entries and getHead waits on it without time-out.
//
// Stopping a consumer: a thread blocked in getHead wakes only when an entry is
// added, so its owner terminates the consumer thread and then adds an entry
// (for example an empty one) that the consumer recognises or discards.
//
// Thread safety: any number of producers and consumers may use one queue at
// once. Entries still queued when the queue is destroyed are destroyed with it.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>

#include "pyx/mutex.h"
#include "pyx/semaphore.h"

namespace pyx {

template <class T>
class OQueue {
 public:
  OQueue() = default;
  OQueue(const OQueue&) = delete;
  OQueue& operator=(const OQueue&) = delete;

  void addTail(T entry) {
    {
      OGuard guard(mutex_);
      list_.push_back(std::move(entry));
    }
    count_.release();
  }
  // Removes and answers the first entry, waiting for one when the queue is empty.
  T getHead() {
    count_.acquire();
    return takeFirst();
  }
  // Removes the first entry into `entry` when there is one; answers whether it did.
  bool tryGetHead(T& entry) {
    if (!count_.tryToAcquire()) return false;
    entry = takeFirst();
    return true;
  }
  size_t getSize() const {
    OGuard guard(mutex_);
    return list_.size();
  }
  bool isEmpty() const { return getSize() == 0; }

 private:
  // REQUIRES: one unit of count_ taken by the caller, so the list is not empty.
  T takeFirst() {
    OGuard guard(mutex_);
    T entry = std::move(list_.front());
    list_.pop_front();
    return entry;
  }

  mutable OMutex mutex_;  // guards list_
  OSemaphore count_;      // one unit per entry in list_ not yet claimed
  std::deque<T> list_;
};

}  // namespace pyx
