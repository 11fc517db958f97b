/*
 * Keeps an ordered list of untyped pointers without owning what they point to. Fit sets the
 * capacity in steps of growth_, which is at least 1; Insert calls it before adding and Remove
 * after erasing. Insert keeps the size within kPtrarrNone, so that value stays free to mean "not
 * found".
 */
#include "tools/ptrarr.h"

#include <algorithm>

KtPtrarrPlain::KtPtrarrPlain(uint16_t initialSize, uint16_t growth)
    : growth_(growth ? growth : (initialSize ? initialSize : 1)) {
  entries_.reserve(initialSize);
}

// With growth 4, ten entries get room for 12. Five entries in room for 16 leave 11 spare, more
// than two steps, and move to a vector of 8, since reserve does not shrink.
void KtPtrarrPlain::Fit(std::size_t needed) {
  const std::size_t capacity = entries_.capacity();
  if (needed > capacity) {
    entries_.reserve((needed + growth_ - 1) / growth_ * growth_);
  } else if (capacity - needed > 2u * growth_) {
    std::vector<void*> fitted;
    fitted.reserve((needed / growth_ + 1) * growth_);
    fitted.assign(entries_.begin(), entries_.end());
    entries_.swap(fitted);
  }
}

bool KtPtrarrPlain::Insert(void* p, uint16_t pos) { return Insert(&p, 1, pos); }

bool KtPtrarrPlain::Insert(void* const* ps, uint16_t count, uint16_t pos) {
  if (count == 0) return true;
  const std::size_t size = entries_.size();
  if (size + count > kPtrarrNone) return false;
  Fit(size + count);
  const std::size_t at = std::min<std::size_t>(pos, size);
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), ps, ps + count);
  return true;
}

void KtPtrarrPlain::Remove(uint16_t pos, uint16_t count) {
  if (pos >= entries_.size() || count == 0) return;
  const std::size_t n = std::min<std::size_t>(count, entries_.size() - pos);
  entries_.erase(entries_.begin() + pos, entries_.begin() + static_cast<std::ptrdiff_t>(pos + n));
  Fit(entries_.size());
}

bool KtPtrarrPlain::Replace(void* p, uint16_t pos) {
  if (pos >= entries_.size()) return false;
  entries_[pos] = p;
  return true;
}

// Searches from the front, so the first of several equal pointers is found.
uint16_t KtPtrarrPlain::GetPos(const void* p) const {
  auto it = std::find(entries_.begin(), entries_.end(), p);
  return it == entries_.end() ? kPtrarrNone : static_cast<uint16_t>(it - entries_.begin());
}
