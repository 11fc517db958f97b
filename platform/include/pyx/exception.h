// Platform exceptions: created on the heap, handed to pyxEngulfException and
// thrown by pointer. A handler catches `pyx::OBaseException*`, takes ownership
// back with pyxSalvageException() and tests the class with pyxMatchException.
//
//   try {
//     throw pyxEngulfException(new IllegalArgumentException());
//   } catch (pyx::OBaseException*) {
//     std::unique_ptr<pyx::OBaseException> e = pyxSalvageException();
//     if (pyxMatchException(IllegalArgumentException::classInfo(), e.get())) ...
//   }
//
// Ownership: each thread keeps the exceptions it engulfed and that no handler
// has salvaged yet, most recent last; pyxSalvageException() hands the most
// recent one to the caller. Whatever is never salvaged is deleted when the
// thread ends. To rethrow a salvaged exception, engulf it again.
#pragma once

#include <memory>
#include <string>

#include "pyx/object.h"

namespace pyx {

class OBaseException : public OObject {
 public:
  OBaseException() = default;
  explicit OBaseException(std::string what) : what_(std::move(what)) {}
  ~OBaseException() override = default;

  static const OClassInfo& classInfo();
  const OClassInfo& getClassInfo() const override { return classInfo(); }

  // A copy of the same dynamic class. Every derived class overrides it.
  virtual OBaseException* clone() const { return new OBaseException(*this); }
  // Diagnostic text for tests and tools; never shown to remote callers.
  const std::string& what() const { return what_; }

 protected:
  OBaseException(const OBaseException&) = default;

 private:
  std::string what_;
};

// Number of exceptions the calling thread has engulfed and not salvaged.
size_t pendingExceptionCount();

}  // namespace pyx

// Takes ownership of `e` for the calling thread and returns it, ready to be
// thrown by pointer.
pyx::OBaseException* pyxEngulfException(pyx::OBaseException* e);

// Hands the most recently engulfed, not yet salvaged exception of the calling
// thread to the caller; null when there is none.
std::unique_ptr<pyx::OBaseException> pyxSalvageException();

// Hands the caught exception `caught` back to the caller when this thread
// engulfed it and it is not yet salvaged; null otherwise. Prefer this form in
// handlers that may run while other exceptions are pending.
std::unique_ptr<pyx::OBaseException> pyxSalvageException(pyx::OBaseException* caught);

// True when `e` is non-null and of class `info` or a class derived from it.
bool pyxMatchException(const pyx::OClassInfo& info, const pyx::OBaseException* e);

// Engulfs and throws.
template <class E>
[[noreturn]] void pyxThrow(E* e) {
  throw static_cast<E*>(pyxEngulfException(e));
}
