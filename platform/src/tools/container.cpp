/*
 * Keeps an ordered list of untyped pointers together with a current position, which Insert and
 * Remove adjust and the navigation methods move through Seek. The pointers are not owned: removing
 * or clearing never deletes what they point to.
 */
#include "tools/container.h"

#include <algorithm>

void Container::Insert(void* p, uint32_t pos) {
  if (!p || entries_.size() >= kContainerEntryNotFound) return;
  const std::size_t at = std::min<std::size_t>(pos, entries_.size());
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), p);
  // Keeps the cursor on the same entry: with [A, B] and cur_ 1, inserting at 0 makes cur_ 2, still
  // B. The first entry leaves cur_ at 0.
  if (entries_.size() > 1 && at <= cur_) ++cur_;
}

void* Container::Remove(uint32_t pos) {
  if (pos >= entries_.size()) return nullptr;
  void* p = entries_[pos];
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
  // Removing the current last entry steps back to the new last one: of three entries with cur_ 2,
  // removing position 2 leaves cur_ 1.
  if (pos < cur_ || (pos == cur_ && cur_ == entries_.size() && cur_ > 0)) --cur_;
  return p;
}

void* Container::Replace(void* p, uint32_t pos) {
  if (!p || pos >= entries_.size()) return nullptr;
  void* old = entries_[pos];
  entries_[pos] = p;
  return old;
}

void Container::Clear() {
  entries_.clear();
  cur_ = 0;
}

uint32_t Container::GetPos(const void* p) const {
  auto it = std::find(entries_.begin(), entries_.end(), p);
  return it == entries_.end() ? kContainerEntryNotFound : static_cast<uint32_t>(it - entries_.begin());
}

void* Container::First() { return Seek(0); }

void* Container::Last() { return entries_.empty() ? nullptr : Seek(Count() - 1); }

void* Container::Next() { return cur_ + 1 < entries_.size() ? Seek(cur_ + 1) : nullptr; }

void* Container::Prev() { return cur_ > 0 && cur_ <= entries_.size() ? Seek(cur_ - 1) : nullptr; }

void* Container::Seek(uint32_t pos) {
  if (pos >= entries_.size()) return nullptr;
  cur_ = pos;
  return entries_[pos];
}
