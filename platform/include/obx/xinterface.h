// The root interface of the component model and its counted references.
//
// Every interface derives from XInterface (directly or through one chain of
// base interfaces, never virtually). An object that implements several
// interfaces holds one XInterface part per interface; queryInterface hands
// out the XInterface part that belongs to the asked interface, so a typed
// reference can static_cast it back. The part answered for the XInterface key
// itself is the object's identity.
//
// References: `XInterfaceRef` and one `X...Ref` per interface (obx::TRef<X>).
// A reference built from a raw `Obx_XInterface*` and an integer asks the
// object for the interface's key and is empty when the pointer is null or the
// object lacks the interface; holders test it with is().
//
// Thread safety: reference counts are atomic; one reference object must not be
// written by two threads at once (like any value).
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "obx/guid.h"

class Reflection;
class XInterface;
using Obx_XInterface = XInterface;

namespace obx {

// The integer argument of the query constructors.
inline constexpr int kQuery = 0;

// Storage shared by all typed references: one counted XInterface pointer.
// Every TRef<I> has exactly this layout, which lets value memory described by
// an interface reflection be read as any reference type of that interface.
class BaseRef {
 protected:
  BaseRef() = default;
  static XInterface*& rawOf(BaseRef& r) { return r.p_; }
  XInterface* p_ = nullptr;
};

template <class I>
class TRef : public BaseRef {
 public:
  TRef() noexcept = default;
  // Takes a new reference on `p` (may be null).
  TRef(I* p);  // NOLINT: implicit like a raw pointer
  // Asks `p` for I's key; empty when p is null or lacks the interface.
  TRef(Obx_XInterface* p, int query);
  template <class J>
  TRef(const TRef<J>& other, int query) : TRef(static_cast<XInterface*>(other.get()), query) {}
  TRef(const TRef& o) : TRef(o.get()) {}
  TRef(TRef&& o) noexcept { std::swap(p_, o.p_); }
  template <class J, class = std::enable_if_t<std::is_convertible_v<J*, I*> && !std::is_same_v<J, I>>>
  TRef(const TRef<J>& o) : TRef(static_cast<I*>(o.get())) {}  // NOLINT: upcast
  ~TRef();

  TRef& operator=(TRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  I* get() const { return static_cast<I*>(p_); }
  I* operator->() const { return get(); }
  I& operator*() const { return *get(); }
  bool is() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  void clear() { TRef().swap(*this); }
  void swap(TRef& o) noexcept { std::swap(p_, o.p_); }

  friend bool operator==(const TRef& a, const TRef& b) { return a.p_ == b.p_; }
};

}  // namespace obx

using XInterfaceRef = obx::TRef<XInterface>;

// Declares the static members every interface carries. Place it first in the
// class body: OBX_INTERFACE(XFoo, XBase).
#define OBX_INTERFACE(Self, Base)                                                  \
 public:                                                                           \
  using ObxBaseInterface = Base;                                                   \
  static const Gwd& staticKey();                                                   \
  static Reflection* staticReflection();                                           \
  /* Answers Self's key and those of its base interfaces with p's part. */         \
  static bool queryChain(Self* p, const Gwd& key, XInterfaceRef& out) {            \
    if (key == staticKey()) {                                                      \
      out = static_cast<XInterface*>(p);                                           \
      return true;                                                                 \
    }                                                                              \
    return Base::queryChain(static_cast<Base*>(p), key, out);                      \
  }

// Declares, after the class, its reference type and its two free functions:
// XFooRef, XFoo_getSmartGwd() and XFoo_getReflection().
#define OBX_INTERFACE_REF(Self)        \
  using Self##Ref = obx::TRef<Self>;   \
  const Gwd& Self##_getSmartGwd();     \
  Reflection* Self##_getReflection();

class XInterface {
 public:
  static const Gwd& staticKey();
  static Reflection* staticReflection();
  // The root answers nothing itself: the object's own queryInterface answers
  // the XInterface key with its identity.
  static bool queryChain(XInterface*, const Gwd&, XInterfaceRef&) { return false; }

  virtual void acquire() = 0;
  virtual void release() = 0;
  // Sets `out` to the part of this object that implements the interface of
  // `key` and answers true; answers false and leaves `out` alone otherwise.
  virtual bool queryInterface(const Gwd& key, XInterfaceRef& out) = 0;
  // The implementation object behind this interface for a class reflection
  // the caller knows, or null. A null reflection asks for the object's own
  // class reflection (returned as void*).
  virtual void* getImplementation(Reflection* reflection) = 0;

 protected:
  ~XInterface() = default;
};

const Gwd& XInterface_getSmartGwd();
Reflection* XInterface_getReflection();

namespace obx {

template <class I>
TRef<I>::TRef(I* p) {
  p_ = static_cast<XInterface*>(p);
  if (p_) p_->acquire();
}

template <class I>
TRef<I>::TRef(Obx_XInterface* p, int) {
  if (!p) return;
  XInterfaceRef found;
  if (p->queryInterface(I::staticKey(), found)) std::swap(p_, BaseRef::rawOf(found));
}

template <class I>
TRef<I>::~TRef() {
  if (p_) p_->release();
}

}  // namespace obx
