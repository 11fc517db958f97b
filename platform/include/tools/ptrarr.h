// KtPtrarrPlain: an ordered array of untyped pointers with 16-bit counts and
// positions, the base of the system's typed pointer arrays.
//
// Contract:
// - Positions run from 0 to Count() - 1; kPtrarrNone (65535) means "none", so
//   an array holds at most 65535 entries. An insert that would exceed that is
//   refused (false) and leaves the array unchanged.
// - The array never owns what its entries point to; typed derived lists that
//   own their entries delete them themselves.
// - Storage grows and shrinks in whole grow steps; the steps are a hint only.
//
// Not thread-safe: callers that share an array serialise all access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t kPtrarrNone = 65535;

class KtPtrarrPlain {
 public:
  // `initialSize` slots are reserved; the array grows by `growth` slots
  // (by `initialSize` when growth is 0, by one when both are 0).
  explicit KtPtrarrPlain(uint16_t initialSize = 0, uint16_t growth = 1);
  virtual ~KtPtrarrPlain() = default;
  // Derived lists may own their entries, so arrays are not copied.
  KtPtrarrPlain(const KtPtrarrPlain&) = delete;
  KtPtrarrPlain& operator=(const KtPtrarrPlain&) = delete;

  uint16_t Count() const { return static_cast<uint16_t>(entries_.size()); }
  // The entry at `pos`; null when pos is not below Count().
  void* GetObject(uint16_t pos) const { return pos < entries_.size() ? entries_[pos] : nullptr; }
  void* operator[](uint16_t pos) const { return GetObject(pos); }
  // Raw view of the entries; valid until the next change.
  void* const* GetData() const { return entries_.data(); }

  // Inserts before `pos`; a pos at or beyond Count() appends.
  bool Insert(void* p, uint16_t pos);
  bool Insert(void* const* ps, uint16_t count, uint16_t pos);
  bool Append(void* p) { return Insert(p, kPtrarrNone); }
  // Removes `count` entries from `pos` (clamped to the array); nothing happens
  // for a pos at or beyond Count().
  void Remove(uint16_t pos, uint16_t count = 1);
  // Replaces the entry at `pos`; false when there is none.
  bool Replace(void* p, uint16_t pos);
  void Clear() { Remove(0, Count()); }

  // The position of the first entry equal to `p`, kPtrarrNone when absent.
  uint16_t GetPos(const void* p) const;

 private:
  void Fit(std::size_t needed);

  std::vector<void*> entries_;
  uint16_t growth_;
};
