// The occurrence update access: start and end kept in order, occurrence
// edits applied to the series (moves, splits, series-wide changes),
// removals, the leading uid, and edits that must leave the series whole (a
// refused split, a missing record).

#include "access/smartrecurrenceupdateaccess.h"

#include <gtest/gtest.h>

#include "../objectmodel/support/store.h"
#include "access/recurrenteventsquery.h"
#include "support/calendar.h"

using namespace cxtest;

namespace {

using ChangeList = CxMappedPropertyList<CxPropertySetUpdate>;

// Records the inner writes and can refuse creation, as a rights layer does
// for a session that may not create records.
class InnerAccess : public ForwardingAccess {
 public:
  using ForwardingAccess::ForwardingAccess;
  KtErrCode UpdateProperties(const kbu::OUString& u, CxContainerObject* r, CxPropertyValueList& v, short m) override {
    aWrites.push_back({Utf8(u), v});
    return rInner.UpdateProperties(u, r, v, m);
  }
  CxContainerObject* CreateRecord(CxPropertyValueList& v) override {
    ++nCreates;
    return bRefuseCreate ? nullptr : rInner.CreateRecord(v);
  }
  struct Write {
    std::string uid;
    CxPropertyValueList values;
  };
  std::vector<Write> aWrites;
  int nCreates = 0;
  bool bRefuseCreate = false;
};

class OccurrenceAccessTest : public ::testing::Test {
 protected:
  TempStore aStore;
  Calendar aCal{aStore.Open()};
  InnerAccess aInner{aCal.Events()};
  CxSmartRecurrenceUpdateAccess aAccess{&aInner, &aCal.Zones(), aCal.Utc()};

  KtErrCode Edit(const std::string& uid, CxEvent* event, std::initializer_list<std::pair<const char*, CxAny>> entries) {
    CxPropertyValueList values = EvValues(entries);
    return aAccess.UpdateProperties(U(uid.c_str()), event, values, 1);
  }
  static std::string Occ(const CxEvent* e, uint32_t date, int32_t time) {
    return Utf8(CxRecurrentEventsQuery::CreateRecurrenceUid(e->aUid, At(date, time)));
  }
  // Occurrence starts of the whole calendar in May 2000: uid -> title.
  std::map<std::string, std::string> Occurrences() {
    CxRecurrentEventsQuery q(aCal.Utc(), &aCal.Zones(), &aCal.Events(), EvNames({"Title"}),
                             EvQuery(2, {EvCond("EndDate", kAfter, DT(20000501)), EvCond("StartDate", kBefore, DT(20000601))}));
    ChangeList list;
    q.StartQuery(list);
    std::map<std::string, std::string> out;
    for (const auto& [uid, v] : Collect(list)) out[uid] = Utf8(As<kbu::OUString>(v.at("Title")));
    return out;
  }
  static DateTime Value(const CxPropertyValueList& values, const char* name) {
    const CxAny* v = values.GetValue(U(name));
    return v ? As<DateTime>(*v) : DateTime();
  }
  CxEvent* Weekly3() {  // Mondays 10:00-11:00 from 1 May 2000, three times
    CxRecurrenceRule r = Weekly({1});
    r.aEndDate = Date(20000515);
    return aCal.Add("weekly", At(20000501, 10000000), At(20000501, 11000000), {{"Recurrences", Rules({r})}});
  }
};

TEST_F(OccurrenceAccessTest, StartAndEndStayInOrder) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<const char*, CxAny>> write;
    DateTime start, end;  // as written to the inner layer (0: not written)
  };
  const Case cases[] = {
      {"end before start", {{"StartDate", DT(20000502, 12000000)}, {"EndDate", DT(20000502, 11000000)}},
       At(20000502, 12000000), At(20000502, 12000000)},
      {"a start alone past the stored end", {{"StartDate", DT(20000503, 9000000)}}, At(20000502, 11000000), DateTime()},
      {"an end alone before the stored start", {{"EndDate", DT(20000501, 9000000)}}, DateTime(), At(20000502, 10000000)},
      {"in order", {{"StartDate", DT(20000502, 10300000)}}, At(20000502, 10300000), DateTime()},
  };
  for (const Case& c : cases) {
    CxEvent* e = aCal.Add("single", At(20000502, 10000000), At(20000502, 11000000));
    aInner.aWrites.clear();
    CxPropertyValueList values = EvValues(c.write);
    EXPECT_EQ(aAccess.UpdateProperties(e->aUid, e, values, 1), ktlb::kOk) << c.what;
    ASSERT_EQ(aInner.aWrites.size(), 1u) << c.what;
    EXPECT_EQ(Value(aInner.aWrites[0].values, "StartDate"), c.start) << c.what;
    EXPECT_EQ(Value(aInner.aWrites[0].values, "EndDate"), c.end) << c.what;
    aCal.Remove(e);
  }
  // Without dates the write reaches the inner layer unchanged, with the uid
  // as given.
  CxEvent* e = aCal.Add("single", At(20000502, 10000000), At(20000502, 11000000));
  aInner.aWrites.clear();
  const std::string leading = Occ(e, 20000502, 10000000);
  EXPECT_EQ(Edit(leading, e, {{"Title", US("t")}}), ktlb::kOk);
  ASSERT_EQ(aInner.aWrites.size(), 1u);
  EXPECT_EQ(aInner.aWrites[0].uid, leading);
  EXPECT_EQ(aInner.aWrites[0].values.Count(), 1);
}

TEST_F(OccurrenceAccessTest, AnOccurrenceIsCheckedAgainstItsOwnTimes) {
  CxEvent* e = Weekly3();
  // Only the start of the third occurrence, moved half an hour later: it
  // stays before that occurrence's end and is not cut back to the first
  // occurrence's end.
  EXPECT_EQ(Edit(Occ(e, 20000515, 10000000), e, {{"StartDate", DT(20000515, 10300000)}}), ktlb::kOk);
  const auto occ = Occurrences();
  EXPECT_EQ(occ.size(), 3u);
  EXPECT_EQ(e->aStartDate, At(20000515, 10300000));
}

TEST_F(OccurrenceAccessTest, OtherChangesOfAnOccurrenceApplyToTheSeries) {
  CxEvent* e = Weekly3();
  const std::string third = Occ(e, 20000515, 10000000);
  EXPECT_EQ(Edit(third, e, {{"Title", US("renamed")}, {"StartDate", DT(20000515, 10000000)}, {"EndDate", DT(20000515, 11000000)}}),
            ktlb::kOk);
  EXPECT_EQ(aInner.nCreates, 0);
  EXPECT_EQ(e->aStartDate, At(20000501, 10000000));  // the series keeps its dates
  EXPECT_EQ(e->aEndDate, At(20000501, 11000000));
  EXPECT_EQ(Occurrences(), (std::map<std::string, std::string>{{Occ(e, 20000501, 10000000), "renamed"},
                                                               {Occ(e, 20000508, 10000000), "renamed"},
                                                               {third, "renamed"}}));
}

TEST_F(OccurrenceAccessTest, MovingTheFirstOccurrenceMovesTheSeries) {
  CxEvent* e = Weekly3();
  // Monday 1 May to Wednesday 3 May: the rule's weekday follows.
  EXPECT_EQ(Edit(Occ(e, 20000501, 10000000), e, {{"StartDate", DT(20000503, 10000000)}, {"EndDate", DT(20000503, 11000000)}}),
            ktlb::kOk);
  ASSERT_EQ(aInner.aWrites.size(), 1u);
  EXPECT_NE(aInner.aWrites[0].values.GetValue(U("Recurrences")), nullptr);  // added though none was sent
  EXPECT_EQ(e->aStartDate, At(20000503, 10000000));
  EXPECT_EQ(e->aRecurrences.GetObject(0)->GetRule().aWeekDays, std::vector<uint16_t>{3});
  EXPECT_EQ(Occurrences(), (std::map<std::string, std::string>{{Occ(e, 20000503, 10000000), "weekly"},
                                                               {Occ(e, 20000510, 10000000), "weekly"}}));
}

TEST_F(OccurrenceAccessTest, AMoveAdaptsTheRulesTheWriteCarries) {
  CxEvent* e = Weekly3();
  CxRecurrenceRule sent = Weekly({1});
  sent.aEndDate = Date(20000523);  // one week more
  EXPECT_EQ(Edit(Occ(e, 20000501, 10000000), e,
                 {{"StartDate", DT(20000502, 10000000)}, {"EndDate", DT(20000502, 11000000)}, {"Recurrences", Rules({sent})}}),
            ktlb::kOk);
  const CxRecurrenceRule stored = e->aRecurrences.GetObject(0)->GetRule();
  EXPECT_EQ(stored.aWeekDays, std::vector<uint16_t>{2});  // Monday became Tuesday
  EXPECT_EQ(stored.aEndDate, std::optional<Date>(Date(20000523)));
  EXPECT_EQ(Occurrences().size(), 4u);
}

TEST_F(OccurrenceAccessTest, MovingALaterOccurrenceSplitsTheSeries) {
  CxEvent* e = Weekly3();
  const std::string uid = Utf8(e->aUid);
  EXPECT_EQ(Edit(Occ(e, 20000508, 10000000), e, {{"StartDate", DT(20000508, 14000000)}, {"EndDate", DT(20000508, 15000000)}}),
            ktlb::kOk);
  EXPECT_EQ(aInner.nCreates, 1);
  EXPECT_EQ(Utf8(e->aUid), uid);
  EXPECT_EQ(e->aStartDate, At(20000508, 14000000));
  const auto occ = Occurrences();
  ASSERT_EQ(occ.size(), 3u);
  EXPECT_EQ(occ.count(Occ(e, 20000508, 14000000)), 1u);
  EXPECT_EQ(occ.count(Occ(e, 20000515, 14000000)), 1u);
  // The copy, under a uid of its own, holds the first occurrence only.
  int copies = 0;
  for (const auto& [u, title] : occ)
    if (u.rfind(uid, 0) != 0) {
      ++copies;
      EXPECT_NE(u.find("\\20000501\\10000000"), std::string::npos) << u;
    }
  EXPECT_EQ(copies, 1);
}

TEST_F(OccurrenceAccessTest, ARefusedSplitLeavesTheSeriesAsItWas) {
  CxEvent* e = Weekly3();
  const auto before = Occurrences();
  aInner.bRefuseCreate = true;
  EXPECT_NE(Edit(Occ(e, 20000508, 10000000), e, {{"StartDate", DT(20000508, 14000000)}}), ktlb::kOk);
  EXPECT_TRUE(aInner.aWrites.empty());
  EXPECT_EQ(Occurrences(), before);
  // Nothing is written through a missing record.
  CxPropertyValueList values = EvValues({{"Title", US("x")}});
  EXPECT_EQ(aAccess.UpdateProperties(U("none"), nullptr, values, 1), ktlb::kErrInvalidArg);
  EXPECT_TRUE(aInner.aWrites.empty());
}

TEST_F(OccurrenceAccessTest, RemovingAnOccurrenceRemovesTheSeries) {
  CxEvent* e = Weekly3();
  EXPECT_EQ(aAccess.RemoveRecord(U(Occ(e, 20000508, 10000000).c_str()), e), ktlb::kOk);
  EXPECT_TRUE(e->bRemoved);
  EXPECT_TRUE(Occurrences().empty());
}

TEST_F(OccurrenceAccessTest, LeadingUidAndNoValues) {
  CxEvent* east = aCal.Add("east", At(20000501, 10000000), At(20000501, 11000000), {{"TimeZoneUid", US("East")}});
  CxEvent* lost = aCal.Add("lost", At(20000501, 10000000), At(20000501, 11000000), {{"TimeZoneUid", US("Nowhere")}});
  kbu::OUString uid;
  EXPECT_TRUE(aAccess.GetUidOfLeadingObject(east, uid));
  EXPECT_EQ(Utf8(uid), Occ(east, 20000501, 9000000));  // in UTC, also for a single event
  EXPECT_TRUE(aAccess.GetUidOfLeadingObject(lost, uid));
  EXPECT_EQ(Utf8(uid), Occ(lost, 20000501, 10000000));  // unknown zone: unconverted
  CxPropertyNameList names = EvNames({"Title"});
  CxPropertyValueList values;
  aAccess.GetProperties(east, names, values);
  EXPECT_EQ(values.Count(), 0);
}

}  // namespace
