// CxQuery: the live query. It answers a CxPropertySetQuery over one access
// and then keeps the answer current through change lists of
// CxPropertySetUpdate rows:
//
//   type 1  the row with this uid left the result     no values
//   type 2  a row entered the result                  the query's output values
//   type 3  a row of the result changed               only the changed output values
//   type 4  end of the initial result                 no values, empty uid
//   type 5  the result is void; a new initial         no values, empty uid
//           result follows
//
// Query flags (the "Type" of the query): CxQueryAllMode (every condition must
// hold; without it one holding condition suffices), CxQueryRemovedMayFit
// (records marked removed may fit), and two flags of the recurring-events
// query.
//
// Lifecycle: built by the access provider; the data view sets container type,
// owner and listener, runs StartQuery once, and destroys the query when its
// job was cancelled or the client releases it. A query without listener is a
// one-shot query: StartQuery only fills the caller's list.
//
// Thread safety: a query has no lock of its own. Its initial scan runs under
// the container's read lock and its change callbacks under the container's
// exclusive lock, so the two never overlap. The setters must be called before
// StartQuery, by the thread that starts the query.
#pragma once

#include <cstdint>

#include "access/querylistener.h"
#include "kbu/oustring.h"
#include "objectmodel/requestvalues.h"
#include "objectmodel/ptrlists.h"

class CxCompiledTerm;
class CxContainerObject;
class CxEvaluator;
class CxTimeZone;

constexpr unsigned short CxQueryAllMode = 0x02;
constexpr unsigned short CxQueryRemovedMayFit = 0x04;
constexpr unsigned short CxQueryLastOccurrence = 0x08;
constexpr unsigned short CxQueryFirstOccurrence = 0x10;

// Row types of a change list.
constexpr unsigned short CxRowRemoved = 1;
constexpr unsigned short CxRowInserted = 2;
constexpr unsigned short CxRowModified = 3;
constexpr unsigned short CxRowEndOfResult = 4;
constexpr unsigned short CxRowResultVoid = 5;

class CxQuery {
 public:
  CxQuery() = default;
  CxQuery(const CxQuery&) = delete;
  CxQuery& operator=(const CxQuery&) = delete;
  virtual ~CxQuery() = default;

  // Runs the initial scan into `list`. With a listener the list ends in the
  // type-4 row and is handed to the listener; without one it is only filled.
  virtual void StartQuery(CxMappedPropertyList<CxPropertySetUpdate>& list) = 0;
  // Does nothing here; the data view's query handle cancels its job.
  virtual void Cancel() {}
  // Called after a change of the session time zone; does nothing here.
  virtual void SetTimeZone(CxTimeZone* zone);

  // Whether `record`, with its translated `values`, fits: a record marked
  // removed fits only with CxQueryRemovedMayFit. Conditions are walked last
  // first, and for each the values of its property last first: in all-mode a
  // failing one answers false, in any-mode a holding one answers true; a
  // condition without a value, or untranslated, neither fails nor holds. Then,
  // without a term, all-mode answers true and any-mode false; with a term the
  // evaluator evaluates it over `values` and anything but a true "BOOL" answers
  // false, a true one answers as without a term (so a term narrows all-mode
  // queries only). Throws what the evaluator throws (CxRuntimeException).
  static bool FitsQuery(const CxContainerObject* record, const CxPropertyValueList& values,
                        const CxMappedPropertyList<CxPropertyQuery>& conditions, unsigned short flags,
                        const CxCompiledTerm* term, CxEvaluator* evaluator);

  const kbu::OUString& GetContainerType() const { return aContainerType; }
  void SetContainerType(const kbu::OUString& type) { aContainerType = type; }
  const kbu::OUString& GetOwner() const { return aOwner; }
  void SetOwner(const kbu::OUString& owner) { aOwner = owner; }
  const pyx::ORef<ICxQueryListener>& GetListener() const { return xListener; }
  void SetListener(const pyx::ORef<ICxQueryListener>& listener) { xListener = listener; }

 protected:
  // Hands `list` to the listener when one is set. An ObxSystemException of the
  // listener is dropped; other exceptions pass.
  void Deliver(const CxMappedPropertyList<CxPropertySetUpdate>& list) const;

 private:
  kbu::OUString aContainerType;
  kbu::OUString aOwner;
  pyx::ORef<ICxQueryListener> xListener;  // empty for a one-shot query
};

// An owning array of queries. Nothing in the engine uses it.
class CxQueryList : public CxOwnedPtrList<CxQuery> {};
