// The participant workflow: requests, cancellations and replies handed to
// the send protocols (recorded by doubles), once per change and by the
// session that made it; replies brought by a send protocol; participant
// URLs; the fixed table of send protocols.
#include <gtest/gtest.h>

#include "access/accessmode.h"
#include "access/scheduleitemrestrictor.h"
#include "chainfixture.h"

namespace chaintest {
namespace {

using namespace cxtest;

const char* kOther = "other.example.net";

// One line per message, in the order sent, so a comparison checks number and order as well as
// receivers. In these tests kind 1 is an invitation or update, 2 an answer to the organizer and 3
// a cancellation.
std::string Summary(const std::vector<Sent>& sent) {
  std::string out;
  for (const Sent& s : sent) out += std::to_string(s.kind) + " " + s.scheme + " " + s.receiver + "\n";
  return out;
}

class WorkflowTest : public ChainTest {
 protected:
  CxScheduleItem* Item(const OUString& uid) { return static_cast<CxScheduleItem*>(pEvents->GetObject(uid)); }
  // An organizer's event of the owner with these participants.
  CxScheduleItem* OwnEvent(std::initializer_list<CxAny> participants) {
    // Stored directly and not through a chain, so setting up the event sends nothing.
    return static_cast<CxScheduleItem*>(StoreEvent({{"Title", US("Planning")},
                                                    {"Owner", Organizer(LocalURL("owner"))},
                                                    {"TimeZoneUid", US("UTC")},
                                                    {"Participants", Participants(participants)}}));
  }
  // Writes through the chain as its session would. The result is kOk even where the chain drops
  // some or all of the values, so callers must look at the stored item and the send log to see
  // what took effect.
  void Write(Chain& chain, CxScheduleItem* item, std::initializer_list<std::pair<const char*, CxAny>> entries,
             short mode = 1) {
    CxPropertyValueList values = Values(chain.Client(), entries);
    EXPECT_EQ(chain.Client().UpdateProperties(item->aUid, item, values, mode), ktlb::kOk);
  }
};

TEST_F(WorkflowTest, CreatingAnItemInvitesThoseWhoAskedForUpdates) {
  auto chain = EventsChain("owner");
  // The session is two hours ahead of UTC, so the 11:00 start written below must go out as 09:00.
  chain->layer3->GetFilter().SetTimeZone(pPlus2);
  // One participant for each way of being treated: Bob on another host, Dan without updates, Eve
  // by mail, Frank with a scheme that has no send protocol, a local user, and the organizer under
  // an alias of its host.
  CxPropertyValueList values = Values(
      chain->Client(), {{"Title", US("Kick-off")},
                        {"StartDate", DtTm(20260301, 11000000)},
                        {"Participants", Participants({Participant(URL("bob", kOther)),
                                                       Participant(URL("dan", kOther), 2, false),
                                                       Participant(U("mailto:eve@example.com")),
                                                       Participant(U("http://example.com/frank")),
                                                       Participant(LocalURL("participant")),
                                                       Participant(URL("owner", "alias.example.org"))})}});
  CxContainerObject* item = chain->Client().CreateRecord(values);
  ASSERT_NE(item, nullptr);
  std::vector<Sent> sent = SendLog::Get().Take();
  // Messages go out in reverse order of the participant list: the local user, Eve, Bob.
  EXPECT_EQ(Summary(sent),
            "1 schedule .schedule://participant@cal.example.org/\n"
            "1 mailto mailto:eve@example.com\n"
            "1 schedule .schedule://bob@other.example.net:4711/\n")
      << "the organizer itself, those without updates and unknown schemes get nothing";
  // The unknown scheme is turned away before a protocol is created for it, not merely at sending.
  for (const std::string& created : SendLog::Get().Created()) EXPECT_NE(created, "http");
  ASSERT_FALSE(sent.empty());
  const Sent& first = sent[0];
  EXPECT_EQ(first.containerType, "Events");
  EXPECT_EQ(first.uid, Utf8(item->aUid));
  EXPECT_EQ(Describe(first.Value("StartDate", DateTime_GetPropertyType())), "20260301/9000000") << "sent in UTC";
  EXPECT_EQ(Describe(first.Value("AccessLevel", UINT16_GetPropertyType())), "void") << "per-user members stay home";
  // The write named no Owner, so the organizer and its address in the message were filled in on
  // the way.
  const CxAny owner = first.Value("Owner", &CxParticipant::StaticGetClass());
  // Stops the test here if the value has another type, because the cast below does not check it.
  ASSERT_EQ(owner.GetType(), &CxParticipant::StaticGetClass());
  EXPECT_EQ(Utf8(static_cast<const CxParticipant*>(owner.GetValue())->aAddress), "olga@example.org");
}

TEST_F(WorkflowTest, ChangesSendUpdatesAndCancellations) {
  auto chain = EventsChain("owner");
  CxScheduleItem* item = OwnEvent({Participant(URL("bob", kOther)), Participant(URL("carol", kOther)),
                                   Participant(URL("dan", kOther))});
  EXPECT_TRUE(SendLog::Get().Take().empty()) << "stored past the chain";

  Write(*chain, item, {{"Title", US("Planning, again")}});
  EXPECT_EQ(Summary(SendLog::Get().Take()),
            "1 schedule .schedule://dan@other.example.net:4711/\n"
            "1 schedule .schedule://carol@other.example.net:4711/\n"
            "1 schedule .schedule://bob@other.example.net:4711/\n");

  // Carol leaves, Dan no longer wants updates.
  Write(*chain, item,
        {{"Participants", Participants({Participant(URL("bob", kOther)), Participant(URL("dan", kOther), 2, false)})}});
  // Bob stays and gets the update. Dan is still listed but gets a cancellation because his update
  // flag went from true to false, and Carol gets one because she is gone from the list. Updates
  // precede cancellations.
  EXPECT_EQ(Summary(SendLog::Get().Take()),
            "1 schedule .schedule://bob@other.example.net:4711/\n"
            "3 schedule .schedule://dan@other.example.net:4711/\n"
            "3 schedule .schedule://carol@other.example.net:4711/\n");

  EXPECT_EQ(chain->Client().RemoveRecord(item->aUid, item), ktlb::kOk);
  // Only Bob is told of the removal. Carol and Dan had their cancellation with the previous change
  // and do not get a second one.
  EXPECT_EQ(Summary(SendLog::Get().Take()), "3 schedule .schedule://bob@other.example.net:4711/\n");
}

TEST_F(WorkflowTest, EachChangeIsSentOnceByTheSessionThatMadeIt) {
  // All five chains stay open on the same container during every write. If each reacted to a
  // change it merely saw, Bob would get several messages for one edit.
  auto owner1 = EventsChain("owner");
  auto owner2 = EventsChain("owner");
  auto designate = EventsChain("designate");
  auto super = EventsChain("super");
  auto viewer = EventsChain("stranger");
  CxScheduleItem* item = OwnEvent({Participant(URL("bob", kOther))});
  for (Chain* writer : {owner1.get(), designate.get(), super.get()}) {
    // Every writer sets a different title, so each write is a real change and not a repeat of the
    // stored value.
    Write(*writer, item, {{"Title", US(writer == owner1.get() ? "a" : writer == designate.get() ? "b" : "c")}});
    EXPECT_EQ(Summary(SendLog::Get().Take()), "1 schedule .schedule://bob@other.example.net:4711/\n");
  }
  Write(*viewer, item, {{"Title", US("d")}});
  EXPECT_EQ(Summary(SendLog::Get().Take()), "") << "a write that is dropped sends nothing";
  // A change past every chain (a trusted internal write) is no session's.
  CxPropertyValueList values;
  values.AddValue(U("Title"), US("e"));
  pEvents->TranslatePropertyValues(values);
  // Goes straight to the container, below all five chains, so none of them can take the change for
  // its own.
  pEvents->UpdateProperties(item->aUid, item, values, 1);
  EXPECT_EQ(Summary(SendLog::Get().Take()), "");
}

// The event is organised by Carol on another host and the owner only takes part, so the stored
// event is a copy in which the owner may change nothing but its own answer.
TEST_F(WorkflowTest, AParticipantAnswersInItsCopy) {
  auto chain = EventsChain("owner");
  CxScheduleItem* copy = static_cast<CxScheduleItem*>(
      StoreEvent({{"Title", US("Offsite")},
                  {"Owner", Organizer(URL("carol", kOther))},
                  {"Participants", Participants({Participant(URL("bob", kOther), 2, true, 1),
                                                 Participant(LocalURL("owner"), 2, true, 1)})}}));
  // The low two bits are the write level: 0x131 & 3 is 1, someone who takes part. The responsible
  // participant of the task in the next test has 0x132, level 2.
  EXPECT_EQ(AccessModeOf(chain->Client(), copy), 0x131);
  // Accept, and try to change Bob's answer, add a participant and the title.
  Write(*chain, copy,
        {{"Title", US("Mine now")},
         {"Participants", Participants({Participant(URL("bob", kOther), 2, true, 3),
                                        Participant(URL("owner", "alias.example.org"), 2, true, 2),
                                        Participant(URL("mallory", kOther))})}});
  EXPECT_EQ(Utf8(copy->aTitle), "Offsite");
  // Still the two from before: Mallory was not added.
  ASSERT_EQ(copy->aParticipants.Count(), 2);
  EXPECT_EQ(copy->aParticipants.GetObject(0)->nState, 1) << "Bob's answer is Bob's";
  // The owner's entry was found although the write gave it under the alias host, and its state
  // went from 1 to 2.
  EXPECT_EQ(copy->aParticipants.GetObject(1)->nState, 2);
  std::vector<Sent> sent = SendLog::Get().Take();
  ASSERT_EQ(Summary(sent), "2 schedule .schedule://carol@other.example.net:4711/\n");
  // The answer carries the answering participant alone, not the whole list with Bob in it.
  std::vector<CxParticipant> answer = sent[0].Participants();
  ASSERT_EQ(answer.size(), 1u);
  // The organizer sees the URL under which the participant is stored, not the alias used in the
  // write.
  EXPECT_EQ(*answer[0].aResourceUid.Get(), LocalURL("owner"));
  EXPECT_EQ(answer[0].nState, 2);
  EXPECT_EQ(Utf8(answer[0].aAddress), "olga@example.org");
  // The message is made from the stored event, so the refused title does not leak into it.
  EXPECT_EQ(Describe(sent[0].Value("Title", UString_GetPropertyType())), "'Offsite'");
}

TEST_F(WorkflowTest, TheResponsibleParticipantAnswersItsOtherChangesToo) {
  auto chain = TasksChain("owner");
  // The owner has role 1 here, where the other tests mostly use 2. That role is what raises the
  // write level from 1 to 2 and opens the completion percentage to it.
  CxContainerObject* task = StoreTask({{"Title", US("Review")},
                                       {"Owner", Organizer(URL("carol", kOther))},
                                       {"Participants", Participants({Participant(LocalURL("owner"), 1)})}});
  EXPECT_EQ(AccessModeOf(chain->Client(), task), 0x132) << "no busy-time bits for tasks, full view";
  CxPropertyValueList values =
      Values(chain->Client(), {{"CompletionPercentage", U16(50)}, {"Title", US("x")}});
  chain->Client().UpdateProperties(task->aUid, task, values, 1);
  // The write is split by member: the percentage is the responsible participant's to set and is
  // stored, while the title remains the organizer's.
  EXPECT_EQ(static_cast<CxTask*>(task)->nCompletionPercentage, 50);
  EXPECT_EQ(Utf8(static_cast<CxTask*>(task)->aTitle), "Review");
  std::vector<Sent> sent = SendLog::Get().Take();
  // An answer goes out although the participant's own state did not change; the new percentage is
  // reason enough.
  ASSERT_EQ(Summary(sent), "2 schedule .schedule://carol@other.example.net:4711/\n");
  EXPECT_EQ(sent[0].containerType, "Tasks");
  EXPECT_EQ(Describe(sent[0].Value("CompletionPercentage", UINT16_GetPropertyType())), "50");
  EXPECT_EQ(sent[0].Participants().size(), 1u);
}

struct ReplyCase {
  const char* name;
  const char* sender;  // the peer the session speaks for; null: an ordinary session
  const char* replier;
  bool applied;
};

// The first row meets both conditions: the session speaks for the host in the replier's URL, and
// the replier is on the list. Each other row differs from it in one respect, and that alone must
// stop the reply.
const ReplyCase kReplyCases[] = {
    {"from the peer of the replier", "other.example.net", "bob", true},
    {"from an ordinary session", nullptr, "bob", false},
    {"from another peer", "evil.example.com", "bob", false},
    {"for someone not invited", "other.example.net", "mallory", false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReplyCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// WorkflowTest is a plain fixture, so the parameter has to come in through the second base.
class ReplyTest : public WorkflowTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyTest, AReplyChangesOnlyTheRepliersAnswer) {
  const ReplyCase& c = GetParam();
  std::shared_ptr<ICxReplySender> sender;
  // An ordinary session leaves the pointer null.
  if (c.sender) sender = std::make_shared<PeerSender>(c.sender);
  // The user is one whose own writes are dropped, as the test of the five sessions shows, so
  // whatever is applied here is owed to the sender.
  auto session = EventsChain("stranger", sender);
  CxScheduleItem* item = OwnEvent({Participant(URL("bob", kOther), 2, true, 1), Participant(URL("carol", kOther), 2, true, 1)});
  const uint32_t version = item->nOwnerVersion;
  // Copied out at once, because the temporary value that holds the participant is gone at the end
  // of this statement.
  CxParticipant reply = *static_cast<const CxParticipant*>(Participant(URL(c.replier, kOther), 2, true, 2).GetValue());
  reply.aNotes = U("see you");
  CxAny replyValue(&reply, &CxParticipant::StaticGetClass());
  // Besides the reply, the write carries a new role and state for Carol and a new title, none of
  // which may be stored in any case. Write() expects kOk, so a reply that is not applied is
  // ignored without an error.
  Write(*session, item,
        {{"Participants", Participants({replyValue, Participant(URL("carol", kOther), 1, true, 3)})},
         {"Title", US("Hijacked")}},
        CxWriteModeReply);
  EXPECT_EQ(Utf8(item->aTitle), "Planning");
  ASSERT_EQ(item->aParticipants.Count(), 2);
  const CxParticipant& bob = *item->aParticipants.GetObject(0);
  EXPECT_EQ(bob.nState, c.applied ? 2 : 1);
  EXPECT_EQ(Utf8(bob.aNotes), c.applied ? "see you" : "");
  EXPECT_EQ(item->aParticipants.GetObject(1)->nState, 1) << "Carol's answer is Carol's";
  EXPECT_EQ(item->aParticipants.GetObject(1)->nRole, 2);
  // Taking in an answer is not a change by the organizer, so the version stays even when the reply
  // is applied.
  EXPECT_EQ(item->nOwnerVersion, version);
  EXPECT_EQ(Summary(SendLog::Get().Take()), "") << "a reply sends nothing further";
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyTest, ::testing::ValuesIn(kReplyCases));

TEST_F(WorkflowTest, ParticipantHostNamesTakeTheCachedCanonicalName) {
  CountingResolver resolver;
  // With the counting resolver in place, any lookup made during the write shows up in Lookups().
  pyx::IHostResolver* previous = pyx::setHostResolver(&resolver);
  // The only cached name. It has to be there before the write, which takes canonical names from
  // this table and leaves unknown.example, which has no entry, as written.
  pService->canonical["mx.other.net"] = "mail.other.net";
  auto chain = EventsChain("owner");
  CxScheduleItem* item = OwnEvent({});
  Write(*chain, item,
        {{"Participants", Participants({Participant(URL("bob", "mx.other.net")), Participant(URL("dan", "mx.other.net", "")),
                                        Participant(URL("eve", "unknown.example"))})}});
  ASSERT_EQ(item->aParticipants.Count(), 3);
  EXPECT_EQ(*item->aParticipants.GetObject(0)->aResourceUid.Get(), URL("bob", "mail.other.net"));
  EXPECT_EQ(*item->aParticipants.GetObject(1)->aResourceUid.Get(), URL("dan", "mx.other.net", ""))
      << "a URL without a port stays as written";
  EXPECT_EQ(*item->aParticipants.GetObject(2)->aResourceUid.Get(), URL("eve", "unknown.example"));
  EXPECT_EQ(resolver.Lookups(), 0) << "no host name is looked up inside a write";
  pyx::setHostResolver(previous);
}

TEST(SendProtocolTable, OnlyKnownSchemesHaveASendProtocol) {
  // This test has no fixture, so it registers the protocols itself and empties the log, so that
  // the last check sees only what its own calls created.
  RegisterSendProtocols();
  SendLog::Get().Clear();
  // The scheme must match exactly: the leading dot of .schedule belongs to it, upper case does not
  // match, and text without a colon or with nothing before it has no scheme to look up.
  struct {
    const char* url;
    bool served;
  } cases[] = {{".schedule://bob@other:1/", true}, {"mailto:bob@example.com", true}, {"http://example.com/", false},
               {"schedule://bob@other:1/", false}, {"MAILTO:bob@example.com", false}, {"", false},
               {".schedule", false},                {":x", false}};
  for (const auto& c : cases)
    EXPECT_EQ(CxScheduleItemRestrictor::GetProtocolProvider(U(c.url)).is(), c.served) << c.url;
  for (const std::string& created : SendLog::Get().Created()) EXPECT_NE(created, "http");
}

}  // namespace
}  // namespace chaintest
