// Object layer: run-time class descriptors, the platform object base and the
// intrusive reference-counted bases.
//
// Thread safety: OClassInfo records are created during start-up (static
// initialisation) and only read afterwards. Reference counts are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace pyx {

// A named run-time class with an optional base class. Records live for the
// whole process (declare them as function-local statics or globals).
class OClassInfo {
 public:
  OClassInfo(const char* name, const OClassInfo* base) : name_(name), base_(base) {}
  OClassInfo(const OClassInfo&) = delete;
  OClassInfo& operator=(const OClassInfo&) = delete;

  const char* getName() const { return name_; }
  const OClassInfo* getBase() const { return base_; }
  // True when this class is `other` or derives from it.
  bool isA(const OClassInfo& other) const {
    for (const OClassInfo* c = this; c; c = c->base_)
      if (c == &other) return true;
    return false;
  }

 private:
  const char* name_;
  const OClassInfo* base_;
};

// Root of platform-derived objects that carry a run-time class.
class OObject {
 public:
  virtual ~OObject() = default;
  static const OClassInfo& classInfo();
  virtual const OClassInfo& getClassInfo() const { return classInfo(); }
};

// An atomic counter.
class ORefCount {
 public:
  explicit ORefCount(int32_t initial = 0) : count_(initial) {}
  int32_t increment() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t decrement() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  int32_t get() const { return count_.load(std::memory_order_acquire); }

 private:
  std::atomic<int32_t> count_;
};

// Intrusive reference-counted base: a new object has count 0; the last
// release() deletes it. Copying an OReference does not copy its count.
class OReference {
 public:
  OReference() = default;
  OReference(const OReference&) : count_(0) {}
  OReference& operator=(const OReference&) { return *this; }
  virtual ~OReference() = default;

  void acquire() const { count_.increment(); }
  void release() const {
    if (count_.decrement() == 0) delete this;
  }
  int32_t refCount() const { return count_.get(); }

 private:
  mutable ORefCount count_;
};

// Counted smart pointer to an OReference-derived object.
template <class T>
class ORef {
 public:
  ORef() = default;
  ORef(T* p) : p_(p) {  // NOLINT: implicit by design, like a raw pointer
    if (p_) p_->acquire();
  }
  ORef(const ORef& o) : ORef(o.p_) {}
  ORef(ORef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  ORef(const ORef<U>& o) : ORef(o.get()) {}
  ~ORef() {
    if (p_) p_->release();
  }
  ORef& operator=(ORef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool is() const { return p_ != nullptr; }
  void clear() { ORef().swapWith(*this); }
  friend bool operator==(const ORef& a, const ORef& b) { return a.p_ == b.p_; }

 private:
  void swapWith(ORef& o) { std::swap(p_, o.p_); }
  T* p_ = nullptr;
};

}  // namespace pyx
