// Live queries over the access chain: conditions and terms see only what the
// session may read, and change lists carry only that.
#include <gtest/gtest.h>

#include "access/accessmode.h"
#include "access/simplequery.h"
#include "chainfixture.h"
#include "objectmodel/conditions.h"
#include "records.h"

namespace chaintest {
namespace {

using namespace cxtest;
using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;

// Reduces visibility to a set of uids, so a test can ask whether an event fits without reading the
// value tested. Fits selects on one named condition plus an optional term and collects the result
// without a listener. The live test below registers a listener instead and compares the values it
// receives.
class ChainQueryTest : public ChainTest {
 protected:
  // The uids a one-shot query over `access` returns.
  std::set<std::string> Fits(ICxObjectAccess& access, const char* name, unsigned short op, const CxAny& arg,
                             const CxQueryTerm& term = CxQueryTerm()) {
    CxPropertySetQuery query;
    query.nType = CxQueryAllMode;
    CxPropertyQuery* condition = query.aQuery.Append();
    condition->aPropertyName = U(name);
    condition->nOperator = op;
    condition->aValue = arg;
    query.aQueryTerm = term;
    // The condition is built by property name, so it is translated against the same access object
    // the query then runs on, and before the query is constructed from it.
    access.TranslatePropertyQueries(query.aQuery);
    CxSimpleQuery q(&access, Names(access, {"Uid"}), query);
    ChangeList list;
    q.StartQuery(list);
    std::set<std::string> uids;
    for (unsigned short i = 0; i < list.Count(); ++i) uids.insert(Utf8(list.GetObject(i)->aUid));
    return uids;
  }
};

TEST_F(ChainQueryTest, NoConditionOrTermProbesAHiddenValue) {
  Grant("viewer", 1, 2, 3);
  auto chain = EventsChain("viewer");
  const std::string alpha = Utf8(StoreEvent({{"Title", US("alpha")}, {"AccessLevel", U16(CxLevelPrivate)}})->aUid);
  const std::string omega = Utf8(StoreEvent({{"Title", US("omega")}, {"AccessLevel", U16(CxLevelPrivate)}})->aUid);
  const std::string open = Utf8(StoreEvent({{"Title", US("alpha")}, {"AccessLevel", U16(CxLevelPublic)}})->aUid);

  // Two events share this title and only the public one may come back. Without this positive
  // result, the zero counts below would also pass for a query that never returned anything.
  EXPECT_EQ(Fits(chain->Client(), "Title", CxOpEqual, US("alpha")), std::set<std::string>{open})
      << "a visible value fits as usual";
  // Negated operators matter most: if a hidden title were compared as a blank, "not equal to
  // alpha" would hold and give the event away. Ten operators with three arguments make 30 queries.
  // The argument "b" sorts between "alpha" and "omega", so an ordering operator would tell the two
  // private events apart if it saw their titles.
  const unsigned short ops[] = {CxOpGreater, CxOpEqual, CxOpPresent, CxOpContains, CxOpGreaterEqual,
                                CxOpNegate | CxOpGreater, CxOpNegate | CxOpEqual, CxOpNegate | CxOpGreaterEqual,
                                CxOpNegate | CxOpContains, CxOpContains | CxOpIgnoreCase};
  for (unsigned short op : ops)
    for (const CxAny& arg : {US("alpha"), US("b"), CxAny()}) {
      const std::set<std::string> fits = Fits(chain->Client(), "Title", op, arg);
      EXPECT_EQ(fits.count(alpha), 0u) << "op " << op << ": a hidden title fits no condition";
      EXPECT_EQ(fits.count(omega), 0u) << "op " << op << ": a hidden title fits no condition";
    }
  // A term sees the same blank values.
  const CxQueryTerm term = Call("condition", {Field("Title"), Const(I32(CxOpContains)), Const(US("alp"))});
  // The condition on Uid is there to let the events through, which leaves the decision to the
  // term. "alp" occurs in both "alpha" titles, yet only the public event may fit.
  const std::set<std::string> byTerm = Fits(chain->Client(), "Uid", CxOpNegate | CxOpEqual, US("-"), term);
  EXPECT_EQ(byTerm, std::set<std::string>{open});
  // None of the three titles contains "zzz", so plain negation would accept all of them.
  const CxQueryTerm negated =
      Call("condition", {Field("Title"), Const(I32(CxOpNegate | CxOpContains)), Const(US("zzz"))});
  EXPECT_EQ(Fits(chain->Client(), "Uid", CxOpNegate | CxOpEqual, US("-"), negated), std::set<std::string>{open})
      << "a negated condition in a term does not fit a hidden title either";
}

TEST_F(ChainQueryTest, ChangeListsCarryOnlyWhatTheSessionMayRead) {
  Grant("viewer", 1, 2, 3);
  auto owner = EventsChain("owner");
  auto viewer = EventsChain("viewer");
  CxContainerObject* item = StoreEvent({{"Title", US("Secret")},
                                        {"Owner", Organizer(LocalURL("owner"))},
                                        {"AccessLevel", U16(CxLevelPrivate)}});
  CxPropertySetQuery query;
  query.nType = CxQueryAllMode;
  pyx::ORef<RecordingListener> listener(new RecordingListener);
  CxTimeConverterQuery live(&viewer->Client(), Names(viewer->Client(), {"Title", "AccessMode"}), query);
  // Set before StartQuery, because the rows of the initial result are expected at the listener
  // too.
  live.SetListener(listener);
  ChangeList initial;
  live.StartQuery(initial);

  auto write = [&](std::initializer_list<std::pair<const char*, CxAny>> entries) {
    CxPropertyValueList values = Values(owner->Client(), entries);
    owner->Client().UpdateProperties(item->aUid, item, values, 1);
  };
  // Written while the event is still private, so this title must not show up until the next write
  // makes the event public.
  write({{"Title", US("Still secret")}});
  write({{"AccessLevel", U16(CxLevelPublic)}});
  write({{"Title", US("Open")}});

  std::vector<std::string> seen;
  for (const Rows& rows : listener->Lists())
    for (const Row& row : rows)
      for (const auto& [name, value] : row.values) seen.push_back(std::to_string(row.type) + " " + name + "=" + Describe(value));
  // Insertions are 2 and modifications 3. The private event arrives with a void title, the first
  // write contributes no value, and the change of level brings the new mode together with the
  // title as it stands by then. The last write reports the title alone, since the mode stays the
  // same.
  const std::vector<std::string> expected = {"2 AccessMode=0", "2 Title=void", "3 AccessMode=48",
                                             "3 Title='Still secret'", "3 Title='Open'"};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(listener->Errors().empty());
}

}  // namespace
}  // namespace chaintest
