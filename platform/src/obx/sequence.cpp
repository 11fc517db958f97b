/*
 * Implements an array whose element type is known only at run time: a Reflection constructs,
 * destroys, compares and converts the elements, which lie in one aligned block. Copying and
 * resizing build a complete new block before the old one is given up, so a throwing element
 * constructor leaves the sequence as it was. Conversion through void pointers reuses these
 * operations. A separate process-wide table, guarded by a mutex, finds S2vConversion objects by
 * type name; their constructors enter them and their destructors take them out.
 */
#include "obx/sequence.h"

#include <mutex>
#include <new>
#include <unordered_map>

#include "obx/typetraits.h"

namespace {

// Element storage of `n` values of `e`, constructed by `init(i, address)`;
// ends what was made when a construction throws.
template <class Init>
void* makeElements(Reflection* e, int32_t n, Init init) {
  size_t size = e->getSize();
  // Nothing is allocated for an empty request, so a null data_ means there is no block to destroy
  // or free.
  if (n <= 0 || size == 0) return nullptr;
  auto* data = static_cast<unsigned char*>(::operator new(size * static_cast<size_t>(n), std::align_val_t(e->getAlignment())));
  int32_t made = 0;
  try {
    for (; made < n; ++made) init(made, data + size * static_cast<size_t>(made));
  } catch (...) {
    // When init throws for index 2, made is still 2, so elements 1 and 0 are destroyed and the
    // unfinished one is not touched.
    for (int32_t i = made - 1; i >= 0; --i) e->destruct(data + size * static_cast<size_t>(i));
    ::operator delete(data, std::align_val_t(e->getAlignment()));
    throw;
  }
  return data;
}

}  // namespace

BaseSequence::BaseSequence(Reflection* elementType, int32_t length) : element_(elementType) {
  if (length > 0) {
    // A null source asks for a fresh element instead of a copy. If this throws, makeElements has
    // already cleaned up, which matters because the destructor does not run for a half-built
    // sequence.
    data_ = makeElements(element_, length, [this](int32_t, void* m) { element_->construct(m, nullptr); });
    length_ = length;
  }
}

BaseSequence::BaseSequence(const BaseSequence& o) : element_(o.element_) {
  data_ = makeElements(element_, o.length_, [&o, this](int32_t i, void* m) {
    element_->construct(m, o.getElementAddress(i));
  });
  length_ = o.length_;
}

BaseSequence::BaseSequence(BaseSequence&& o) noexcept : element_(o.element_) {
  // The element type was copied, not taken, so the source stays a usable sequence of the same
  // type.
  std::swap(length_, o.length_);
  std::swap(data_, o.data_);
}

BaseSequence& BaseSequence::operator=(const BaseSequence& o) {
  if (this != &o) {
    // The copy is made first and may throw; the swap cannot. The old elements leave with the
    // temporary.
    BaseSequence copy(o);
    swap(copy);
  }
  return *this;
}

BaseSequence& BaseSequence::operator=(BaseSequence&& o) noexcept {
  // The old elements pass to the source and live until it is destroyed or changed.
  swap(o);
  return *this;
}

BaseSequence::~BaseSequence() { free(); }

void BaseSequence::free() {
  if (data_) {
    size_t size = element_->getSize();
    auto* data = static_cast<unsigned char*>(data_);
    for (int32_t i = length_ - 1; i >= 0; --i) element_->destruct(data + size * static_cast<size_t>(i));
    ::operator delete(data_, std::align_val_t(element_->getAlignment()));
  }
  // Clearing both fields makes a second call harmless and lets realloc fill them again.
  data_ = nullptr;
  length_ = 0;
}

// Changes the length by copying into a new block. Growing from 3 to 5 copies elements 0 to 2 and
// makes 3 and 4 fresh; shrinking from 5 to 2 copies only 0 and 1. Element addresses obtained
// earlier become invalid unless the length is unchanged.
void BaseSequence::realloc(int32_t n) {
  if (n < 0) n = 0;
  if (n == length_) return;
  int32_t keep = n < length_ ? n : length_;
  void* fresh = makeElements(element_, n, [this, keep](int32_t i, void* m) {
    element_->construct(m, i < keep ? getElementAddress(i) : nullptr);
  });
  free();
  data_ = fresh;
  length_ = n;
}

// Does not check the index; callers must keep it within the length.
const void* BaseSequence::getElementAddress(int32_t i) const {
  if (!data_) return nullptr;
  return static_cast<const unsigned char*>(data_) + element_->getSize() * static_cast<size_t>(i);
}

void* BaseSequence::getElementAddress(int32_t i) {
  return const_cast<void*>(static_cast<const BaseSequence*>(this)->getElementAddress(i));
}

ObxAny BaseSequence::getElement(int32_t i) const {
  // Reading out of range yields an empty value, while setElement throws for the same index.
  if (i < 0 || i >= length_) return ObxAny();
  return element_->readValue(getElementAddress(i));
}

void BaseSequence::setElement(int32_t i, const ObxAny& value) {
  if (i < 0 || i >= length_) obx::throwIllegalArgument("sequence index out of range");
  element_->writeValue(getElementAddress(i), value);
}

void BaseSequence::swap(BaseSequence& o) noexcept {
  std::swap(element_, o.element_);
  std::swap(length_, o.length_);
  std::swap(data_, o.data_);
}

bool operator==(const BaseSequence& a, const BaseSequence& b) {
  // Element types are compared by Reflection pointer, so two empty sequences of different types
  // are unequal.
  if (a.element_ != b.element_ || a.length_ != b.length_) return false;
  for (int32_t i = 0; i < a.length_; ++i)
    if (!a.element_->equals(a.getElementAddress(i), b.getElementAddress(i))) return false;
  return true;
}

void smart2vmp(const BaseSequence& sequence, void*& vmp) { vmp = sequence.getReflection()->createValue(&sequence); }

// Loads a sequence from a pointer that must be null or refer to a BaseSequence. Null empties the
// target, which keeps its element type in every case.
void vmp2smart(BaseSequence& sequence, const void* const& vmp) {
  if (!vmp) {
    sequence.realloc(0);
    return;
  }
  const BaseSequence& source = *static_cast<const BaseSequence*>(vmp);
  if (source.getElementType() == sequence.getElementType()) {
    sequence = source;
    return;
  }
  // Elements of another type are converted one by one into a temporary, so a failing conversion
  // leaves the target unchanged.
  BaseSequence converted(sequence.getElementType(), source.getLength());
  for (int32_t i = 0; i < source.getLength(); ++i) converted.setElement(i, source.getElement(i));
  sequence.swap(converted);
}

namespace {

struct ConversionRegistry {
  std::mutex mutex;
  std::unordered_map<kbu::OUString, const S2vConversion*> byName;
};

ConversionRegistry& conversions() {
  static ConversionRegistry* r = new ConversionRegistry;  // outlives static registrants
  return *r;
}

}  // namespace

S2vConversion::S2vConversion(const Gwd& key, const kbu::OUString& typeName, Smart2Vmp toVmp, Vmp2Smart toSmart)
    : key_(key), typeName_(typeName), toVmp_(toVmp), toSmart_(toSmart) {
  ConversionRegistry& r = conversions();
  std::lock_guard<std::mutex> lock(r.mutex);
  // emplace keeps an existing entry, so the first conversion registered under a name wins.
  r.byName.emplace(typeName_, this);
}

S2vConversion::~S2vConversion() {
  ConversionRegistry& r = conversions();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find(typeName_);
  // Only the registered object may remove the entry; a duplicate that lost in the constructor must
  // not remove the winner.
  if (it != r.byName.end() && it->second == this) r.byName.erase(it);
}

// The table does not own the result, so the conversion must outlive its use by the caller.
const S2vConversion* S2vConversion::find(const kbu::OUString& typeName) {
  ConversionRegistry& r = conversions();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find(typeName);
  return it == r.byName.end() ? nullptr : it->second;
}
