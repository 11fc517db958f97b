/*
 * Keeps an ordered array of pairs addressed by 16-bit positions, which Insert holds to 65535
 * entries. Both Insert overloads and InitData end in the same code, which trims the batch and
 * reserves room before copying. Positions and counts beyond the end are clamped or ignored, not
 * reported.
 */
#include "objectmodel/keyvaluelist.h"

#include <algorithm>

CxKeyValueList::CxKeyValueList(uint8_t initialSize, uint8_t growStep)
    : nGrowStep(growStep ? growStep : initialSize) {
  aPairs.reserve(initialSize);
}

void CxKeyValueList::Reserve(size_t needed) {
  if (needed <= aPairs.capacity()) return;
  // Whole grow steps, as the list has always grown, but at least doubling,
  // so that filling a long list does not copy it once per step.
  const size_t step = nGrowStep ? nGrowStep : 1;
  const size_t wanted = std::max(needed, aPairs.capacity() * 2);
  // With a step of 8, a capacity of 10 and 11 needed, wanted is 20 and 24 are reserved.
  aPairs.reserve((wanted + step - 1) / step * step);
}

void CxKeyValueList::Insert(const CxKeyValue& pair, unsigned short pos) { Insert(&pair, 1, pos); }

// `pairs` must not point into this list, since Reserve may move the storage.
void CxKeyValueList::Insert(const CxKeyValue* pairs, unsigned short count, unsigned short pos) {
  const size_t room = 65535 - aPairs.size();
  // A batch that does not fit is cut: with 65530 pairs held, only the first 5 of 10 go in.
  const size_t n = std::min<size_t>(count, room);
  if (!pairs || !n) return;
  Reserve(aPairs.size() + n);
  const size_t at = std::min<size_t>(pos, aPairs.size());
  aPairs.insert(aPairs.begin() + static_cast<std::ptrdiff_t>(at), pairs, pairs + n);
}

void CxKeyValueList::Remove(unsigned short pos, unsigned short count) {
  if (pos >= aPairs.size()) return;
  const size_t n = std::min<size_t>(count, aPairs.size() - pos);
  aPairs.erase(aPairs.begin() + pos, aPairs.begin() + static_cast<std::ptrdiff_t>(pos + n));
}

void CxKeyValueList::_ForEach(unsigned short start, unsigned short end, uint8_t (*fn)(const CxKeyValue&, void*),
                              void* user) const {
  // `end` is exclusive and fixed before the first call, so `fn` must not shrink the list.
  const size_t last = std::min<size_t>(end, aPairs.size());
  for (size_t i = start; i < last; ++i)
    if (!fn(aPairs[i], user)) return;
}

void CxKeyValueList::InitData(const CxKeyValue* pairs, unsigned short count) {
  aPairs.clear();
  Insert(pairs, count, 0);
}
