// Participants and reminders: upgrades of older versions, status updates and
// the e-mail reminder list operations.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "calvalues.h"
#include "datamodel/participant.h"
#include "datamodel/reminder.h"
#include "datamodel/remindertexts.h"
#include "fakeservicelink.h"

using namespace caltest;

namespace {

// Gives the maybe-void variant of the string type, so that a stored "ResourceUid" can hold no
// value at all, which is a different state from an empty string.
CxPropertyType* OptText() { return UString_GetPropertyType()->GetMaybeVoidPropertyType(); }

// Turns a void uid into the text "void", so one string comparison covers both states. A test must
// not use "void" as a real uid, because the two would look the same here.
std::string ResourceUid(const CxParticipant& p) {
  return p.aResourceUid.HasValue() ? p.aResourceUid.Get()->toUtf8() : "void";
}

// A participant stored under `version` with "ResourceUid" `uid` (null: void).
std::string Upgrade(uint32_t version, const char* uid) {
  // The properties are declared before values are set. With a null `uid` the property exists but
  // gets no value, which is how the void case is stored.
  OldObject old(version);
  old.Add("Name", UString_GetPropertyType()).Add("ResourceUid", OptText());
  old.Set("Name", US("Ann"));
  if (uid) old.Set("ResourceUid", Opt(US(uid)));
  CxParticipant p;
  p.ConvertFromOlderVersion(old.Object());
  // Checked inside the helper, so each upgrade also proves that the name is carried over, whatever
  // happens to the uid.
  EXPECT_EQ(p.aName, U("Ann"));
  return ResourceUid(p);
}

}  // namespace

// Versions 0 and 2 send the uid through the service link. "r1" is registered and becomes its URL,
// while "r9" is unknown there and ends up void. That makes one URL request per upgrade, so the
// counter stands at 2.
TEST(ParticipantUpgrade, LocalResourceUidsBecomeCalendarURLs) {
  FakeServiceLink link;
  link.resources["r1"] = {".schedule://ann@cal:1234/", "Ann"};
  EXPECT_EQ(Upgrade(2, "r1"), ".schedule://ann@cal:1234/");
  EXPECT_EQ(Upgrade(0, "r9"), "void");
  EXPECT_EQ(link.urlCalls, 2);
  // A void uid and the current version ask nothing of the service.
  EXPECT_EQ(Upgrade(2, nullptr), "void");
  // The link does know "r1", so getting the bare uid back shows that version 3 skips the lookup,
  // not that the lookup failed.
  EXPECT_EQ(Upgrade(3, "r1"), "r1");
  EXPECT_EQ(link.urlCalls, 2);
}

// With no link installed the uid is kept as stored, unlike an unknown uid, which becomes void. The
// previous link has to be put back at the end, since the setting outlives this test.
TEST(ParticipantUpgrade, WithoutTheServiceTheUidStays) {
  ICxCalendarServiceLink* before = CxSetCalendarServiceLink(nullptr);
  EXPECT_EQ(Upgrade(2, "r1"), "r1");
  CxSetCalendarServiceLink(before);
}

namespace {

// Appends a participant and returns a pointer into the list. Tests go on using such pointers after
// further appends, so they rely on the list not moving its elements. A null `uid` leaves the
// resource uid void.
CxParticipant* Add(CxParticipantList& list, const char* uid, unsigned short state = 1, const char* notes = "") {
  CxParticipant* p = list.Append();
  if (uid) p->aResourceUid.Set(U(uid));
  p->nState = state;
  p->aNotes = U(notes);
  return p;
}

}  // namespace

// The updates come in another order than the participants, so a match by position would fail.
// State and notes are taken over and the name is not. Two void uids do not match each other, which
// is why `c` keeps state 1 despite the update with state 4.
TEST(ParticipantStatus, UpdatesMatchByExactResourceUid) {
  CxParticipantList participants;
  CxParticipant* a = Add(participants, "x", 1, "a");
  CxParticipant* b = Add(participants, "y", 1, "b");
  CxParticipant* c = Add(participants, nullptr, 1, "c");
  a->aName = U("A");
  CxParticipantList updates;
  Add(updates, "y", 3, "ok");
  Add(updates, "x", 2, "");
  Add(updates, nullptr, 4, "none");
  CxParticipant::UpdateParticipantStatus(participants, updates);
  EXPECT_EQ(a->nState, 2);
  // Empty notes in an update replace the old "a"; they do not mean "leave unchanged".
  EXPECT_EQ(a->aNotes, U(""));
  EXPECT_EQ(a->aName, U("A"));
  EXPECT_EQ(b->nState, 3);
  EXPECT_EQ(b->aNotes, U("ok"));
  EXPECT_EQ(c->nState, 1);
  EXPECT_EQ(c->aNotes, U("c"));
  EXPECT_EQ(participants.Count(), 3);
  EXPECT_EQ(updates.Count(), 3);

  // The first of several updates for one uid wins; every participant of the
  // uid is updated.
  CxParticipantList twice;
  // Both entries name "x", with states 2 and 4. `a` already has 2 and would show a wrongly applied
  // 4; `d` starts at 1 and shows that a second participant with the same uid is reached too.
  Add(twice, "x", 2);
  Add(twice, "x", 4);
  CxParticipant* d = Add(participants, "x", 1);
  CxParticipant::UpdateParticipantStatus(participants, twice);
  EXPECT_EQ(a->nState, 2);
  EXPECT_EQ(d->nState, 2);

  // Case matters.
  CxParticipantList upper;
  Add(upper, "Y", 9);
  CxParticipant::UpdateParticipantStatus(participants, upper);
  EXPECT_EQ(b->nState, 3);
}

namespace {

// Installs itself as the source of reminder texts for its lifetime and restores the previous
// source when destroyed. Copying is disabled because a copy's destructor would restore that source
// a second time. Nested instances must end in reverse order of creation.
class FakeTexts : public ICxReminderTexts {
 public:
  FakeTexts() { previous_ = CxSetReminderTexts(this); }
  ~FakeTexts() override { CxSetReminderTexts(previous_); }
  FakeTexts(const FakeTexts&) = delete;
  FakeTexts& operator=(const FakeTexts&) = delete;
  kbu::OUString GetStandardSummary() override { return U("Alarm"); }
  String GetDefaultHTMLText(const kbu::OUString& zone) override {
    // Records one entry per request, so a test can check both the zone passed and how often the
    // text was asked for.
    zones.push_back(zone.toUtf8());
    return String("<p>Erinnerung f\xc3\xbcr ${Title}</p>");
  }
  std::vector<std::string> zones;

 private:
  ICxReminderTexts* previous_;
};

// A reminder stored under `version` whose "Type" is `type`, with one
// attachment, converted.
std::unique_ptr<CxReminder> UpgradeReminder(uint32_t version, const CxAny& type) {
  OldObject old(version);
  // "Type" is declared with the type of the value itself, so passing I32(4) builds a store whose
  // "Type" is not a UINT16.
  old.Add("Type", type.GetType()).Add("Summary", UString_GetPropertyType());
  old.Add("Attachments", CxReminderAttach::StaticGetClass().GetListPropertyType());
  old.Set("Type", type).Set("Summary", US("mine"));
  // The cast reaches the list held by the old object, so the attachment created through it is part
  // of what is converted below.
  CxList* attachments = static_cast<CxList*>(old.Object().GetPtr(U("Attachments")));
  static_cast<CxReminderAttach*>(attachments->CreateObject_void(0))->aMimeType = U("text/plain");
  auto r = std::make_unique<CxReminder>();
  r->ConvertFromOlderVersion(old.Object());
  return r;
}

}  // namespace

// Type 5 has the bit of value 4 set and so counts as e-mail. The summary "mine" is replaced, the
// description is filled, and an HTML attachment is added behind the stored one. The text is
// requested once, with an empty zone.
TEST(ReminderUpgrade, OldEmailRemindersGetTheStandardTexts) {
  FakeTexts texts;
  Application app;
  std::unique_ptr<CxReminder> r = UpgradeReminder(199804214, U16(5));
  EXPECT_EQ(r->nType, 5);
  EXPECT_EQ(r->aSummary, U("Alarm"));
  EXPECT_EQ(r->aDescription, U("<p>Erinnerung f\xc3\xbcr ${Title}</p>"));
  ASSERT_EQ(r->aAttachments.Count(), 2);
  EXPECT_EQ(r->aAttachments.GetObject(0)->aMimeType, U("text/plain"));
  const CxReminderAttach& html = *r->aAttachments.GetObject(1);
  EXPECT_EQ(html.aMimeType, U("text/html; charset=UTF-8; x-ShouldBeBody=1"));
  // The attachment holds raw bytes, so they are compared as UTF-8 without passing through a string
  // conversion, in line with the charset in its MIME type.
  const std::string bytes(reinterpret_cast<const char*>(html.aData.getConstArray()), html.aData.getLength());
  EXPECT_EQ(bytes, "<p>Erinnerung f\xc3\xbcr ${Title}</p>");
  EXPECT_EQ(texts.zones, std::vector<std::string>{""});

  // Not an e-mail reminder, not a UINT16, or already current: as stored.
  for (auto& kept : {UpgradeReminder(199804214, U16(1)), UpgradeReminder(199804214, I32(4)),
                     UpgradeReminder(199804215, U16(4))}) {
    EXPECT_EQ(kept->aSummary, U("mine"));
    EXPECT_TRUE(kept->aDescription.isEmpty());
    EXPECT_EQ(kept->aAttachments.Count(), 1);
  }
  // A "Type" of the wrong integer type is not taken over: the stored 4 is dropped and the reminder
  // has type 1.
  EXPECT_EQ(UpgradeReminder(199804214, I32(4))->nType, 1);
}

// The standard texts need both an application object and a text source. The first block has only
// the source, the rest only the application, and each time the reminder keeps its own summary and
// single attachment.
TEST(ReminderUpgrade, WithoutApplicationOrTextsNothingIsAdded) {
  {
    FakeTexts texts;
    // The block proves something only while no application object exists, so one left over from
    // elsewhere stops the test here.
    ASSERT_EQ(GetpApp(), nullptr);
    std::unique_ptr<CxReminder> r = UpgradeReminder(1, U16(4));
    EXPECT_EQ(r->aSummary, U("mine"));
    EXPECT_EQ(r->aAttachments.Count(), 1);
    EXPECT_TRUE(texts.zones.empty());
  }
  Application app;
  ICxReminderTexts* before = CxSetReminderTexts(nullptr);
  std::unique_ptr<CxReminder> r = UpgradeReminder(1, U16(4));
  EXPECT_EQ(r->aSummary, U("mine"));
  EXPECT_EQ(r->aAttachments.Count(), 1);
  CxSetReminderTexts(before);
}

namespace {

// The summary is the tag plus the original index, so a reminder can be recognised after lists are
// filtered or joined: Reminders({4, 1}, "new") yields "new0" and "new1".
CxReminderList Reminders(std::vector<unsigned short> types, const char* tag = "") {
  CxReminderList list;
  for (size_t i = 0; i < types.size(); ++i) {
    CxReminder* r = list.Append();
    r->nType = types[i];
    r->aSummary = U((std::string(tag) + std::to_string(i)).c_str());
  }
  return list;
}

std::vector<std::string> Summaries(const CxReminderList& list) {
  std::vector<std::string> out;
  for (unsigned short i = 0; i < list.Count(); ++i)
    out.push_back(std::to_string(list.GetObject(i)->nType) + ":" + list.GetObject(i)->aSummary.toUtf8());
  return out;
}

}  // namespace

// Other bits do not matter: 12 is 8 + 4 and counts as e-mail, 11 is 8 + 2 + 1 and does not.
TEST(EmailReminders, OneTestTheBitOfValueFour) {
  for (unsigned short t : {4, 5, 6, 7, 12, 0xFFFF}) EXPECT_TRUE(CxReminder::IsEmailReminderType(t)) << t;
  for (unsigned short t : {0, 1, 2, 3, 8, 11}) EXPECT_FALSE(CxReminder::IsEmailReminderType(t)) << t;
}

TEST(EmailReminders, GetCopiesTheEmailRemindersInOrder) {
  CxReminderList all = Reminders({4, 1, 4, 5});
  all.GetObject(0)->aOffset = CxDuration(-900);
  all.GetObject(0)->aAttachments.Append()->aMimeType = U("text/html");
  // The target starts with two entries, which shows that the call replaces its content instead of
  // adding to it.
  CxReminderList result = Reminders({1, 1}, "old");
  CxReminder::GetEmailReminder(all, result);
  EXPECT_EQ(Summaries(result), (std::vector<std::string>{"4:0", "4:2", "5:3"}));
  EXPECT_EQ(result.GetObject(0)->aOffset.GetSeconds(), -900);
  ASSERT_EQ(result.GetObject(0)->aAttachments.Count(), 1);
  // Different addresses prove that the result holds copies, attachments and offset included, and
  // not the source's own objects.
  EXPECT_NE(result.GetObject(0), all.GetObject(0));

  // Source and target may be the same list. Emptying the target before reading the source would
  // lose everything here.
  CxReminder::GetEmailReminder(all, all);
  EXPECT_EQ(Summaries(all), (std::vector<std::string>{"4:0", "4:2", "5:3"}));
}

// The old e-mail reminders (types 4 and 6) go, the others keep their order, and the whole added
// list follows, including its entry of type 1.
TEST(EmailReminders, SetReplacesTheEmailReminders) {
  CxReminderList list = Reminders({1, 4, 1, 6});
  const CxReminderList added = Reminders({4, 1}, "new");
  CxReminder::SetEmailReminder(added, list);
  EXPECT_EQ(Summaries(list), (std::vector<std::string>{"1:0", "1:2", "4:new0", "1:new1"}));

  // With one list in both roles, the three non-e-mail entries stay and the four entries from
  // before the call are appended, giving seven. The source must therefore be read before anything
  // is removed.
  CxReminder::SetEmailReminder(list, list);
  EXPECT_EQ(Summaries(list), (std::vector<std::string>{"1:0", "1:2", "1:new1", "1:0", "1:2", "4:new0", "1:new1"}));
}
