// Container: an ordered list of untyped pointers with 32-bit positions and a
// current position for walking it (First, Next, Prev, Last).
//
// Contract:
// - kContainerAppend as a position appends; kContainerEntryNotFound (both
//   0xFFFFFFFF) answers "no such entry". Null pointers are not stored: an
//   insert of null is ignored, so a null result always means "none".
// - The current position follows the entry it names across inserts and
//   removals before it; removing the current entry makes the entry after it
//   current (the one before it when it was the last).
// - The container never owns what its entries point to.
//
// Not thread-safe: callers that share a container serialise all access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kContainerAppend = 0xFFFFFFFF;
constexpr uint32_t kContainerEntryNotFound = 0xFFFFFFFF;

class Container {
 public:
  Container() = default;
  virtual ~Container() = default;
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  uint32_t Count() const { return static_cast<uint32_t>(entries_.size()); }
  void Insert(void* p, uint32_t pos = kContainerAppend);
  // Removes and answers the entry at `pos` (null when none).
  void* Remove(uint32_t pos);
  // Removes the first entry equal to `p`; answers it, or null when absent.
  void* Remove(void* p) { return Remove(GetPos(p)); }
  // Replaces the entry at `pos` and answers the old one (null when none).
  void* Replace(void* p, uint32_t pos);
  void Clear();

  void* GetObject(uint32_t pos) const { return pos < entries_.size() ? entries_[pos] : nullptr; }
  uint32_t GetPos(const void* p) const;

  // Walking: each answers the new current entry, null past either end (the
  // current position then stays where it was).
  void* First();
  void* Last();
  void* Next();
  void* Prev();
  void* Seek(uint32_t pos);
  void* GetCurObject() const { return GetObject(cur_); }
  uint32_t GetCurPos() const { return cur_ < entries_.size() ? cur_ : kContainerEntryNotFound; }

 private:
  std::vector<void*> entries_;
  uint32_t cur_ = 0;
};
