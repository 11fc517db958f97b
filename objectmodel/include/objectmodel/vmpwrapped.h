// CxVMPWrapped: the base of lists and objects, holding the link to the one
// component-model wrapper (a property-set component) that stands for it.
//
// Ownership: the link does not own the wrapper. When the list or object goes,
// or its link is cleared because another value is copied into it, the
// wrapper is told through WrappedDied and must no longer use it.
//
// Thread safety: the link is guarded by whoever attaches wrappers (the
// property-set components lock their data environment's mutex).
#pragma once

// A component that wraps a list or an object.
class CxVMPWrapper {
 public:
  // The wrapped list or object is gone, or no longer linked to this wrapper.
  virtual void WrappedDied() = 0;

 protected:
  ~CxVMPWrapper() = default;
};

class CxVMPWrapped {
 public:
  CxVMPWrapped() = default;
  // A copy has no wrapper of its own.
  CxVMPWrapped(const CxVMPWrapped&) {}
  // Assigning never copies the link; this value's own wrapper is released.
  CxVMPWrapped& operator=(const CxVMPWrapped&) {
    ReleaseWrapper();
    return *this;
  }
  virtual ~CxVMPWrapped() { ReleaseWrapper(); }

  CxVMPWrapper* GetWrapper() const { return pWrapper; }
  // Links `wrapper` (may be null to clear without telling).
  void SetWrapper(CxVMPWrapper* wrapper) { pWrapper = wrapper; }
  // Tells an attached wrapper that it is released, and clears the link.
  void ReleaseWrapper() {
    if (CxVMPWrapper* w = pWrapper) {
      pWrapper = nullptr;
      w->WrappedDied();
    }
  }

 private:
  CxVMPWrapper* pWrapper = nullptr;
};
