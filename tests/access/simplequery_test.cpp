// Live simple queries over a record container: the initial result and its
// end row, inserts, changes, removals, all-mode and any-mode, terms, records
// marked removed, listener failures, cancelled scans and time-zone changes.

#include "access/simplequery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "../objectmodel/support/store.h"
#include "objectmodel/conditions.h"
#include "objectmodel/objectcontainer.h"
#include "obx/exceptions.h"
#include "pyx/jobcancel.h"
#include "support/records.h"

using namespace cxtest;

namespace {

using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;

// Runs simple queries against a real record container in a temporary store and checks the rows
// they deliver. A live query first sends its result, closed by an end row, to its listener; later
// writes to the container then reach the listener as further lists. The tests write through the
// container and count the recorded lists, so index 0 is the initial result and a change that
// should send nothing shows up as a list that is not there. A query without a listener just fills
// the list passed to StartQuery, which the one-shot checks use.
class SimpleQueryTest : public ::testing::Test {
 protected:
  // The order of these three members matters: each is built from the one before, and they are
  // destroyed in reverse, so the container goes before its file and the file before the store.
  TempStore aStore;
  HpfStoreFileRef xFile = aStore.Open();
  CxObjectContainer aContainer{U("Events"), xFile->getRootDirectory(), TestEvent::StaticGetClass()};

  // Start and end lie on the same day, so moving startDate shifts both.
  CxContainerObject* Create(const char* title, int32_t priority, uint32_t startDate = 20260101) {
    CxPropertyValueList values = EventValues({{"Title", US(title)},
                                              {"Priority", I32(priority)},
                                              {"StartDate", DtTm(startDate, 9000000)},
                                              {"EndDate", DtTm(startDate, 10000000)}});
    CxContainerObject* record = aContainer.CreateRecord(values);
    // An ASSERT cannot be used in a function that returns a value, so a failed creation is
    // reported here and the null is still returned.
    EXPECT_NE(record, nullptr);
    return record;
  }
  // Writes at the container itself, which is what notifies the live queries.
  void Update(CxContainerObject* record, std::initializer_list<std::pair<const char*, CxAny>> entries) {
    CxPropertyValueList values = EventValues(entries);
    EXPECT_EQ(aContainer.UpdateProperties(record->aUid, record, values, 1), ktlb::kOk);
  }
  // The container marks the record and does not destroy it, so the pointer stays usable and the
  // record can be revived later.
  void Remove(CxContainerObject* record) { EXPECT_EQ(aContainer.RemoveRecord(record->aUid, record), ktlb::kOk); }

  // A started live query with a recording listener.
  struct Live {
    // Held by pointer so that a plain query and a time-converter query fit the same struct and can
    // be returned from Start.
    std::unique_ptr<CxSimpleQuery> query;
    pyx::ORef<RecordingListener> listener;
  };
  Live Start(const CxPropertySetQuery& query, std::initializer_list<const char*> names = {"Title", "Priority"},
             bool timeConverter = false) {
    Live live;
    live.query = timeConverter ? std::make_unique<CxTimeConverterQuery>(&aContainer, EventNames(names), query)
                               : std::make_unique<CxSimpleQuery>(&aContainer, EventNames(names), query);
    live.listener = new RecordingListener;
    // Has to come before StartQuery, or the initial result would only fill the local list, which
    // is dropped at the end of this function.
    live.query->SetListener(live.listener.get());
    ChangeList list;
    live.query->StartQuery(list);
    return live;
  }
  // The uids of a one-shot query's rows, in row order.
  std::vector<std::string> OneShot(const CxPropertySetQuery& query) {
    CxSimpleQuery q(&aContainer, EventNames({"Title"}), query);
    ChangeList list;
    q.StartQuery(list);
    std::vector<std::string> uids;
    for (const Row& row : ToRows(list)) {
      // Without a listener there is no end row, so every row must be of the one type that stands
      // for an inserted record.
      EXPECT_EQ(row.type, 2);
      uids.push_back(row.uid);
    }
    // Sorting makes the result independent of the scan order; callers sort their expected uids in
    // the same way.
    std::sort(uids.begin(), uids.end());
    return uids;
  }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::string Uid(const CxContainerObject* r) { return Utf8(r->aUid); }
};

// The end row is sent even when nothing fits, so a listener can tell an empty result from one that
// is still on its way.
TEST_F(SimpleQueryTest, EmptyContainerGivesOnlyTheEndRow) {
  Live live = Start(Query(CxQueryAllMode, {}));
  const std::vector<Rows> lists = live.listener->Lists();
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].size(), 1u);
  EXPECT_EQ(lists[0][0].type, CxRowEndOfResult);
  EXPECT_EQ(lists[0][0].uid, "");
  EXPECT_TRUE(lists[0][0].values.empty());
}

TEST_F(SimpleQueryTest, InitialResultCarriesTheOutputValuesAndEndsInTheEndRow) {
  Create("a", 1);
  CxContainerObject* b = Create("b", 7);
  // Priority 1 fails the condition and 7 passes, so the list holds one record and the end row.
  Live live = Start(Query(CxQueryAllMode, {Condition("Priority", CxOpGreater, I32(3))}));
  const std::vector<Rows> lists = live.listener->Lists();
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].size(), 2u);
  EXPECT_EQ(lists[0][0].uid, Uid(b));
  EXPECT_EQ(lists[0][0].type, CxRowInserted);
  EXPECT_EQ(lists[0][0].values.size(), 2u);
  EXPECT_TRUE(SameValue(lists[0][0].values.at("Title"), US("b")));
  EXPECT_TRUE(SameValue(lists[0][0].values.at("Priority"), I32(7)));
  EXPECT_EQ(lists[0][1].type, CxRowEndOfResult);

  // Without a listener the list is only filled: no end row.
  CxSimpleQuery oneShot(&aContainer, EventNames({}), Query(CxQueryAllMode, {}));
  ChangeList list;
  oneShot.StartQuery(list);
  // Two rows for the two records: the condition of the live query above plays no part in this one.
  ASSERT_EQ(list.Count(), 2);
  for (const Row& row : ToRows(list)) {
    EXPECT_EQ(row.type, CxRowInserted);
    // The number is the property count of TestEvent and has to follow when that class changes.
    EXPECT_EQ(row.values.size(), 6u) << "an empty name list asks for every property";
  }
}

TEST_F(SimpleQueryTest, ModesConditionsAndTerms) {
  CxContainerObject* a = Create("alpha", 1);
  CxContainerObject* b = Create("beta", 5);
  CxContainerObject* c = Create("gamma", 9);
  // The same test as a condition on Priority, written as a term: the operator travels as an
  // integer constant. Of the priorities 1, 5 and 9 it lets 5 and 9 through.
  const CxQueryTerm priorityAbove4 = Call("condition", {Field("Priority"), Const(I32(CxOpGreater)), Const(I32(4))});
  // Two rows need a closer look. All three titles contain "a", so there priority above 2 decides
  // and leaves beta and gamma. With "e" and priority above 6, beta has the letter but only 5, and
  // gamma has 9 but no "e", so nothing is left. The U16 argument fails although 1, 5 and 9 are all
  // above 0, because the type must match.
  struct {
    const char* name;
    CxPropertySetQuery query;
    std::vector<std::string> expected;
  } cases[] = {
      {"all-mode without conditions: every record", Query(CxQueryAllMode, {}), {Uid(a), Uid(b), Uid(c)}},
      {"any-mode without conditions: nothing", Query(0, {}), {}},
      {"any-mode: uid a or uid c",
       Query(0, {Condition("Uid", CxOpEqual, US(Uid(a).c_str())), Condition("Uid", CxOpEqual, US(Uid(c).c_str()))}),
       {Uid(a), Uid(c)}},
      {"all-mode: both conditions",
       Query(CxQueryAllMode, {Condition("Priority", CxOpGreater, I32(2)), Condition("Title", CxOpContains, US("a"))}),
       {Uid(b), Uid(c)}},
      {"all-mode: one condition fails",
       Query(CxQueryAllMode, {Condition("Priority", CxOpGreater, I32(6)), Condition("Title", CxOpContains, US("e"))}),
       {}},
      {"a condition on an unknown property neither fails nor holds",
       Query(CxQueryAllMode, {Condition("Nope", CxOpEqual, I32(1)), Condition("Priority", CxOpGreater, I32(6))}),
       {Uid(c)}},
      {"an argument of another type fails",
       Query(CxQueryAllMode, {Condition("Priority", CxOpGreater, U16(0))}), {}},
      {"a term narrows all-mode", Query(CxQueryAllMode, {}, priorityAbove4), {Uid(b), Uid(c)}},
      {"a term plays no part in any-mode", Query(0, {Condition("Title", CxOpEqual, US("alpha"))}, priorityAbove4),
       {Uid(a)}},
      {"a term that is not BOOL: nothing", Query(CxQueryAllMode, {}, Field("Priority")), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OneShot(c.query), Sorted(c.expected));
  }
}

TEST_F(SimpleQueryTest, RecordsMarkedRemovedFitOnlyWithTheirFlag) {
  CxContainerObject* a = Create("a", 1);
  CxContainerObject* b = Create("b", 1);
  Remove(b);
  EXPECT_EQ(OneShot(Query(CxQueryAllMode, {})), std::vector<std::string>{Uid(a)});
  // The flag is combined with all-mode; it lets marked records be considered but does not demand
  // that they are marked.
  EXPECT_EQ(OneShot(Query(CxQueryAllMode | CxQueryRemovedMayFit, {})), Sorted({Uid(a), Uid(b)}));
}

// Four lists are expected: the initial result, the insert of "high", its removal and its revival.
// The records "low" and "miss" stay below the limit and add none.
TEST_F(SimpleQueryTest, InsertsRemovalsAndRevivals) {
  CxContainerObject* low = Create("low", 1);
  Live live = Start(Query(CxQueryAllMode, {Condition("Priority", CxOpGreater, I32(3))}));
  CxContainerObject* high = Create("high", 8);
  Create("miss", 2);  // sends nothing
  Remove(low);        // not in the result: nothing
  Remove(high);
  // Reviving the removed record with values that fit.
  CxPropertyValueList values = EventValues({{"Uid", US(Uid(high).c_str())}, {"Priority", I32(9)}});
  ASSERT_EQ(aContainer.CreateRecord(values), high);

  const std::vector<Rows> lists = live.listener->Lists();
  ASSERT_EQ(lists.size(), 4u);
  ASSERT_EQ(lists[1].size(), 1u);
  EXPECT_EQ(lists[1][0].type, CxRowInserted);
  EXPECT_EQ(lists[1][0].uid, Uid(high));
  EXPECT_TRUE(SameValue(lists[1][0].values.at("Title"), US("high")));
  ASSERT_EQ(lists[2].size(), 1u);
  EXPECT_EQ(lists[2][0].type, CxRowRemoved);
  // A removed row identifies the record by its uid and carries no values.
  EXPECT_TRUE(lists[2][0].values.empty());
  EXPECT_EQ(lists[3][0].type, CxRowInserted);
  EXPECT_TRUE(SameValue(lists[3][0].values.at("Priority"), I32(9)));
  EXPECT_TRUE(live.listener->Errors().empty());
}

// Priority decides membership but is not an output name, so the two roles can be told apart. The
// five updates add three lists: modified, removed and inserted.
TEST_F(SimpleQueryTest, ChangesReportOnlyChangedOutputValues) {
  CxContainerObject* r = Create("r", 5);
  Live live = Start(Query(CxQueryAllMode, {Condition("Priority", CxOpGreater, I32(3))}), {"Title", "EndDate"});
  Update(r, {{"Title", US("renamed")}, {"Priority", I32(6)}});
  Update(r, {{"Priority", I32(7)}, {"StartDate", DtTm(20270101, 0)}});  // no output name changes: nothing
  Update(r, {{"Priority", I32(1)}});                                     // leaves the result
  Update(r, {{"Title", US("outside")}});                                 // no deciding change: nothing
  Update(r, {{"Priority", I32(4)}});                                     // enters again

  const std::vector<Rows> lists = live.listener->Lists();
  ASSERT_EQ(lists.size(), 4u);
  ASSERT_EQ(lists[1].size(), 1u);
  EXPECT_EQ(lists[1][0].type, CxRowModified);
  // Priority changed from 5 to 6 in the same write, but as it is not an output name only the title
  // is carried.
  EXPECT_EQ(lists[1][0].values.size(), 1u);
  EXPECT_TRUE(SameValue(lists[1][0].values.at("Title"), US("renamed")));
  EXPECT_EQ(lists[2][0].type, CxRowRemoved);
  EXPECT_EQ(lists[3][0].type, CxRowInserted);
  // This title was written while the record was outside the result. Entering again must therefore
  // send the current output values in full, not just the changed ones.
  EXPECT_TRUE(SameValue(lists[3][0].values.at("Title"), US("outside")));
  EXPECT_EQ(lists[3][0].values.size(), 2u);
}

// A member of an any-mode query whose changed condition fails still fits
// through a condition on an unchanged property.
TEST_F(SimpleQueryTest, AnyModeMembersAreJudgedOnAllDecidingValues) {
  CxContainerObject* r = Create("keep", 9);
  Live live = Start(Query(0, {Condition("Priority", CxOpGreater, I32(5)), Condition("Title", CxOpEqual, US("keep"))}));
  // Priority falls from 9 to 1 and its condition fails. Judged on the changed value alone the
  // record would leave, but its unchanged title keeps it in.
  Update(r, {{"Priority", I32(1)}});  // "Title" still holds
  Update(r, {{"Title", US("drop")}});  // now neither holds
  const std::vector<Rows> lists = live.listener->Lists();
  ASSERT_EQ(lists.size(), 3u);
  // Sent as a modification because Priority is also one of the default output names.
  EXPECT_EQ(lists[1][0].type, CxRowModified);
  EXPECT_EQ(lists[2][0].type, CxRowRemoved);
}

// A term that cannot be evaluated for a changed record counts as a miss for
// that query; the write and the other queries go on.
TEST_F(SimpleQueryTest, AnEvaluationErrorInAChangeIsAMissForThatQueryOnly) {
  // Priority 1 keeps the first operand false, so the initial scan passes without the error and the
  // failure comes with the update.
  CxContainerObject* r = Create("r", 1);
  // For Priority above 5 "and" meets a UString: a runtime error.
  const CxQueryTerm faulty =
      Call("and", {Call("condition", {Field("Priority"), Const(I32(CxOpGreater)), Const(I32(5))}), Field("Title")});
  Live broken = Start(Query(CxQueryAllMode, {}, faulty));
  Live plain = Start(Query(CxQueryAllMode, {Condition("Priority", CxOpGreater, I32(5))}));
  Update(r, {{"Priority", I32(9)}});
  // A creation with priority 8 meets the same error, so both the change and the insert path are
  // covered.
  CxContainerObject* created = Create("new", 8);
  EXPECT_EQ(static_cast<TestEvent*>(r)->nPriority, 9);
  // Just the initial list: the failed evaluations deliver nothing to this query.
  EXPECT_EQ(broken.listener->Lists().size(), 1u);
  const std::vector<Rows> lists = plain.listener->Lists();
  // The initial result, then r entering with 9, then the new record with 8; the faulty query
  // beside it held up neither.
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[1][0].uid, Uid(r));
  EXPECT_EQ(lists[2][0].uid, Uid(created));
  // A swallowed error must also be released, or it would stay behind as pending.
  EXPECT_EQ(pyx::pendingExceptionCount(), 0u);
}

TEST_F(SimpleQueryTest, ListenerSystemExceptionsAreDroppedOthersPass) {
  CxContainerObject* r = Create("r", 1);
  {
    // The inner scope ends this query before the second half, so its throwing listener takes no
    // part there.
    CxSimpleQuery query(&aContainer, EventNames({"Title"}), Query(CxQueryAllMode, {}));
    pyx::ORef<ThrowingListener> listener(new ThrowingListener(true));
    query.SetListener(listener.get());
    ChangeList list;
    query.StartQuery(list);  // the dropped exception does not reach the caller
    Update(r, {{"Title", US("x")}});
    // One call for the initial result and one for the change: throwing the first time does not
    // cost the listener its later calls.
    EXPECT_EQ(listener->nCalls, 2);
  }
  CxSimpleQuery query(&aContainer, EventNames({"Title"}), Query(CxQueryAllMode, {}));
  pyx::ORef<ThrowingListener> listener(new ThrowingListener(false));
  query.SetListener(listener.get());
  ChangeList list;
  try {
    query.StartQuery(list);
    ADD_FAILURE() << "the listener's exception was swallowed";
  } catch (pyx::OBaseException* e) {
    // The exception arrives as a pointer and has to be salvaged before its type can be matched;
    // the pending count below confirms that it was taken over.
    EXPECT_TRUE(pyxMatchException(IllegalArgumentException::classInfo(), pyxSalvageException(e).get()));
  }
  EXPECT_EQ(pyx::pendingExceptionCount(), 0u);
}

// An access that counts record reads and cancels the job at one of them.
class CancellingAccess : public ICxObjectAccess {
 public:
  CancellingAccess(CxObjectContainer& inner, std::atomic<bool>& flag, int cancelAt)
      : rInner(inner), rFlag(flag), nCancelAt(cancelAt) {}
  void TranslatePropertyValues(CxPropertyValueList& v) const override { rInner.TranslatePropertyValues(v); }
  void TranslatePropertyNames(CxPropertyNameList& n) const override { rInner.TranslatePropertyNames(n); }
  // The listener is registered at the wrapped container, so writes made there directly would reach
  // a query that runs over this wrapper.
  void AddModifiedListener(ICxModifiedListener* l) override { rInner.AddModifiedListener(l); }
  void RemoveModifiedListener(ICxModifiedListener* l) override { rInner.RemoveModifiedListener(l); }
  KtErrCode UpdateProperties(const kbu::OUString& uid, CxContainerObject* r, CxPropertyValueList& v,
                             short mode) override {
    return rInner.UpdateProperties(uid, r, v, mode);
  }
  CxContainerObject* CreateRecord(CxPropertyValueList& v) override { return rInner.CreateRecord(v); }
  KtErrCode RemoveRecord(const kbu::OUString& uid, CxContainerObject* r) override { return rInner.RemoveRecord(uid, r); }
  void GetProperties(const CxContainerObject* r, CxPropertyNameList& n, CxPropertyValueList& v) const override {
    // Just reads that ask for Priority count, so fetching the output value "Title" does not. The
    // old count is compared, so cancelAt 0 fires at the first read, and that read is still carried
    // out.
    if (n.HasProperty(U("Priority")) && nReads++ == nCancelAt) rFlag = true;
    rInner.GetProperties(r, n, v);
  }
  CxObjectIterator* CreateObjectIterator(const CxPropertySetQuery& q) override { return rInner.CreateObjectIterator(q); }

  // Mutable because GetProperties is const.
  mutable int nReads = 0;  // reads of deciding values

 private:
  CxObjectContainer& rInner;
  // The same flag is given to the job scope in the test, so setting it here cancels the running
  // scan. Both references must outlive this object.
  std::atomic<bool>& rFlag;
  int nCancelAt;
};

TEST_F(SimpleQueryTest, ACancelledScanStopsAndDeliversNothingMore) {
  // Priorities alternate between 0 and 1, so a limit of -1 lets every record through and 5 none.
  for (int i = 0; i < 400; ++i) Create("r", i % 2);
  struct {
    int cancelAt;
    int priorityAbove;  // -1: every record hits, 5: none does
    // Allows for the scan noticing the cancel a little late. Cancelling at index 250 means 251
    // reads are done, so 301 grants 50 more without hits and 261 grants 10 more with hits. In the
    // last case the very first read must be the last.
    int maxReads;
  } cases[] = {{250, 5, 301}, {250, -1, 261}, {0, 5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cancelAt);
    std::atomic<bool> canceled{false};
    CancellingAccess access(aContainer, canceled, c.cancelAt);
    CxSimpleQuery query(&access, EventNames({"Title"}),
                        Query(CxQueryAllMode, {Condition("Priority", CxOpGreater, I32(c.priorityAbove))}));
    pyx::ORef<RecordingListener> listener(new RecordingListener);
    query.SetListener(listener.get());
    ChangeList list;
    {
      // Ties the flag to this block alone; the creation further down has to run outside the
      // cancelled job.
      pyx::OJobCancelScope scope(canceled);
      query.StartQuery(list);
    }
    EXPECT_LE(access.nReads, c.maxReads);
    // Proves that the cancelling read was reached, since otherwise the upper limit would also hold
    // for a scan that never got there.
    EXPECT_GT(access.nReads, c.cancelAt);
    // Hits found before the cancel may remain in the list, but no end row may claim that the
    // result is complete.
    for (const Row& row : ToRows(list)) EXPECT_EQ(row.type, CxRowInserted);
    EXPECT_TRUE(listener->Lists().empty());
    // Priority 9 fits both limits, so a query that still listened after its cancelled start would
    // report it. The record stays for the next case, whose limits depend on the cancel and not on
    // the total.
    Create("after the cancel", 9);
    EXPECT_TRUE(listener->Lists().empty());
  }
}

TEST_F(SimpleQueryTest, ATimeZoneChangeResendsTheTimeConverterResult) {
  Create("a", 1);
  Live converter = Start(Query(CxQueryAllMode, {}), {"Title"}, true);
  Live simple = Start(Query(CxQueryAllMode, {}), {"Title"});
  // Two rounds, because setting the zone that is already set must resend the result as well.
  for (int round = 0; round < 2; ++round) {  // the same zone again does the same
    converter.query->SetTimeZone(nullptr);
    simple.query->SetTimeZone(nullptr);
  }
  const std::vector<Rows> lists = converter.listener->Lists();
  // The initial result plus two lists per round.
  ASSERT_EQ(lists.size(), 5u);
  for (int round = 0; round < 2; ++round) {
    // Round 0 uses lists 1 and 2, round 1 lists 3 and 4: first the notice that the old result is
    // void, then the full result with its end row.
    const Rows& voidList = lists[1 + 2 * round];
    ASSERT_EQ(voidList.size(), 1u);
    EXPECT_EQ(voidList[0].type, CxRowResultVoid);
    const Rows& again = lists[2 + 2 * round];
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].type, CxRowInserted);
    EXPECT_EQ(again[1].type, CxRowEndOfResult);
  }
  EXPECT_TRUE(converter.listener->Errors().empty());
  // The plain query keeps its initial list only: a time-zone change does not make it resend.
  EXPECT_EQ(simple.listener->Lists().size(), 1u);
}

}  // namespace
