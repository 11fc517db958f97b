// Atomic counters: increment or decrement a shared 32-bit count and answer the
// new value. Safe from any thread as long as every change of the count goes
// through these functions.
#pragma once

#include <atomic>
#include <cstdint>

inline int32_t wpk_incrementInterlockedCount(int32_t* count) {
  return std::atomic_ref<int32_t>(*count).fetch_add(1, std::memory_order_relaxed) + 1;
}

inline int32_t wpk_decrementInterlockedCount(int32_t* count) {
  return std::atomic_ref<int32_t>(*count).fetch_sub(1, std::memory_order_acq_rel) - 1;
}
