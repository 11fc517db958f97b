/*
 * Keeps caught exceptions in a per-thread stack that owns them. Engulfing pushes an exception, and
 * salvaging moves ownership back to the caller, either for the latest or for a given one. An
 * exception has to be salvaged on the thread that engulfed it.
 */
#include "pyx/exception.h"

#include <algorithm>
#include <vector>

namespace pyx {

const OClassInfo& OObject::classInfo() {
  static const OClassInfo info("OObject", nullptr);
  return info;
}

const OClassInfo& OBaseException::classInfo() {
  static const OClassInfo info("OBaseException", &OObject::classInfo());
  return info;
}

namespace {
// Exceptions engulfed by this thread and not yet salvaged, most recent last.
thread_local std::vector<std::unique_ptr<OBaseException>> tPending;
}  // namespace

size_t pendingExceptionCount() { return tPending.size(); }

}  // namespace pyx

pyx::OBaseException* pyxEngulfException(pyx::OBaseException* e) {
  if (e) pyx::tPending.emplace_back(e);
  return e;
}

std::unique_ptr<pyx::OBaseException> pyxSalvageException() {
  if (pyx::tPending.empty()) return nullptr;
  std::unique_ptr<pyx::OBaseException> e = std::move(pyx::tPending.back());
  pyx::tPending.pop_back();
  return e;
}

std::unique_ptr<pyx::OBaseException> pyxSalvageException(pyx::OBaseException* caught) {
  auto& pending = pyx::tPending;
  // Searches from the most recent backwards and returns null when the exception is not pending on
  // this thread.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    if (it->get() == caught) {
      std::unique_ptr<pyx::OBaseException> e = std::move(*it);
      // A reverse iterator's base lies one element further on, so stepping first makes erase hit
      // the matched entry.
      pending.erase(std::next(it).base());
      return e;
    }
  }
  return nullptr;
}

bool pyxMatchException(const pyx::OClassInfo& info, const pyx::OBaseException* e) {
  return e && e->getClassInfo().isA(info);
}
