// CxKeyValueList: an ordered, growable array of key/value string pairs. The
// strings are shared (reference-counted), never copied.
//
// Positions are unsigned 16-bit; a position past the end appends, a removal
// past the end does nothing.
//
// Thread safety: none; the owner serialises access.
#pragma once

#include <cstdint>
#include <vector>

#include "kbu/oustring.h"

struct CxKeyValue {
  kbu::OUString aKey;
  kbu::OUString aValue;
};

class CxKeyValueList {
 public:
  // `initialSize` pairs of room; the array grows by `growStep` pairs (by
  // `initialSize` when the step is 0).
  explicit CxKeyValueList(uint8_t initialSize = 0, uint8_t growStep = 4);

  unsigned short Count() const { return static_cast<unsigned short>(aPairs.size()); }
  // The pair at `pos`, null when out of range.
  const CxKeyValue* GetObject(unsigned short pos) const { return pos < aPairs.size() ? &aPairs[pos] : nullptr; }
  CxKeyValue* GetObject(unsigned short pos) { return pos < aPairs.size() ? &aPairs[pos] : nullptr; }

  void Insert(const CxKeyValue& pair, unsigned short pos);
  void Insert(const CxKeyValue* pairs, unsigned short count, unsigned short pos);
  void Remove(unsigned short pos, unsigned short count = 1);
  // Calls `fn` for the pairs from `start` to before `end` (at most Count())
  // in order, until it answers false.
  void _ForEach(unsigned short start, unsigned short end, uint8_t (*fn)(const CxKeyValue&, void*),
                void* user) const;
  // Replaces the contents by the `count` pairs of `pairs`.
  void InitData(const CxKeyValue* pairs, unsigned short count);

 private:
  void Reserve(size_t needed);

  std::vector<CxKeyValue> aPairs;
  uint8_t nGrowStep;
};
