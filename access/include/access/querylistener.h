// ICxQueryListener: the receiver of a live query's change lists.
//
// A live query hands every change list (its initial result ending in the
// end-of-result row, and each later list of removed, inserted and modified
// rows) to its listener in one UpdateQuery call. The session layer adapts
// its remote listener to this interface.
//
// Failure: an adapter whose transport failed throws ObxSystemException (by
// pointer, pyxThrow); the query drops it and goes on as if the list had been
// delivered. Any other exception passes to the query's caller: the job that
// started the query, or the writer whose change the list reports.
//
// Threading: UpdateQuery is called in the thread that scans or that changed
// the container, while the container's lock is held (read for the initial
// result, exclusive for changes). It must return quickly and must not use
// the container or the query; typically it queues the list for a thread of
// its own.
#pragma once

#include "objectmodel/requestvalues.h"
#include "pyx/object.h"

class ICxQueryListener : public pyx::OReference {
 public:
  virtual void UpdateQuery(const CxMappedPropertyList<CxPropertySetUpdate>& changes) = 0;
};
