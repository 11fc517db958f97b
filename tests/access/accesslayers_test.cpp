// The two kinds of layer: how reads, writes and change notifications pass a
// filter layer and a rights layer.
#include <gtest/gtest.h>

#include <atomic>

#include "access/accessmode.h"
#include "access/propertyfilter.h"
#include "chainfixture.h"

namespace chaintest {
namespace {

using namespace cxtest;

class LayerTest : public ChainTest {};

// GetProperties edits the caller's name list: the two names asked for shrink to "Title", while the
// values come back as two, the computed "AccessMode" last. Code that reads several records must
// therefore build the names anew for each one.
TEST_F(LayerTest, AccessModeIsComputedAndTakenOutOfTheCallersNames) {
  Grant("viewer", 1, 1, 1);
  auto chain = EventsChain("viewer");
  CxContainerObject* item = StoreEvent({{"Title", US("T")}});
  CxPropertyNameList names = Names(chain->Rights(), {"AccessMode", "Title"});
  EXPECT_EQ(names.GetObject(0)->nHandle, CxHandleAccessMode);
  CxPropertyValueList values;
  chain->Rights().GetProperties(item, names, values);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(Utf8(names.GetObject(0)->aPropertyName), "Title");
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(Utf8(values.GetObject(0)->aPropertyName), "Title");
  EXPECT_EQ(Utf8(values.GetObject(1)->aPropertyName), "AccessMode");
  EXPECT_EQ(values.GetObject(1)->nHandle, CxHandleAccessMode);
  EXPECT_EQ(Describe(values.GetObject(1)->aValue), "48");
}

// Keeps a listener registered for the life of the object. Declare it after the chain it watches:
// locals are destroyed in reverse order, so it deregisters while the layer still exists, and
// before its own heard member goes.
class Watch {
 public:
  explicit Watch(ICxObjectAccess& access) : rAccess(access) { rAccess.AddModifiedListener(&heard); }
  ~Watch() { rAccess.RemoveModifiedListener(&heard); }
  Heard heard;

 private:
  ICxObjectAccess& rAccess;
};

// The owner changes nothing but the access level, yet the viewer's layer must report every value
// whose reading changed for the viewer. Private to public turns the title from void into 'Party'
// and the mode into 48; the way back turns them into void and 0.
TEST_F(LayerTest, AChangedAccessLevelShowsWhatBecameVisible) {
  Grant("viewer", 1, 1, 3);
  auto owner = EventsChain("owner");
  auto viewer = EventsChain("viewer");
  CxContainerObject* item = StoreEvent({{"Title", US("Party")},
                                        {"Location", US("Roof")},
                                        {"Owner", Organizer(LocalURL("owner"))},
                                        {"AccessLevel", U16(CxLevelPrivate)}});
  Watch watch(viewer->Rights());
  CxPropertyValueList values = Values(owner->Client(), {{"AccessLevel", U16(CxLevelPublic)}});
  owner->Client().UpdateProperties(item->aUid, item, values, 1);
  ASSERT_EQ(watch.heard.changes.size(), 1u);
  // A copy, because the second update appends to changes and may move its elements.
  auto n = watch.heard.changes[0].newValues;
  EXPECT_EQ(Describe(n["Title"]), "'Party'") << "values that became readable travel, changed or not";
  EXPECT_EQ(Describe(n["Location"]), "'Roof'");
  EXPECT_EQ(Describe(n["AccessMode"]), "48");
  // The old values are also given as the viewer read them: the stored title was 'Party' all along,
  // but was hidden before this change.
  EXPECT_EQ(Describe(watch.heard.changes[0].oldValues["Title"]), "void");

  values = Values(owner->Client(), {{"AccessLevel", U16(CxLevelPrivate)}});
  owner->Client().UpdateProperties(item->aUid, item, values, 1);
  ASSERT_EQ(watch.heard.changes.size(), 2u);
  n = watch.heard.changes[1].newValues;
  EXPECT_EQ(Describe(n["Title"]), "void") << "values that became hidden travel blank";
  EXPECT_EQ(Describe(n["AccessMode"]), "0");
  EXPECT_EQ(Describe(watch.heard.changes[1].oldValues["Title"]), "'Party'");
}

// The viewer still hears that the item changed, once, but the changed title must be absent from
// the new values. A blank entry would be wrong too, as it would tell the viewer which hidden
// property was touched.
TEST_F(LayerTest, ChangesOfHiddenValuesDoNotTravel) {
  Grant("viewer", 1, 1, 3);
  auto owner = EventsChain("owner");
  auto viewer = EventsChain("viewer");
  CxContainerObject* item =
      StoreEvent({{"Title", US("Party")}, {"Owner", Organizer(LocalURL("owner"))}, {"AccessLevel", U16(CxLevelPrivate)}});
  Watch watch(viewer->Client());
  CxPropertyValueList values = Values(owner->Client(), {{"Title", US("Surprise party")}});
  owner->Client().UpdateProperties(item->aUid, item, values, 1);
  ASSERT_EQ(watch.heard.changes.size(), 1u);
  for (const auto& [name, value] : watch.heard.changes[0].newValues)
    EXPECT_NE(Describe(value), "void") << name << ": a hidden value travelled";
  // Asks with count, since operator[] would add the missing name instead of reporting it.
  EXPECT_EQ(watch.heard.changes[0].newValues.count("Title"), 0u);
}

// Two writes to the same property, heard through the owner's rights layer. The first makes the
// owner a participant and so changes the access mode; the second alters only bob's entry and must
// report "Participants" alone.
TEST_F(LayerTest, AParticipantChangeCountsWhenTheAccessModeChanges) {
  auto owner = EventsChain("owner");
  CxContainerObject* copy = StoreEvent({{"Title", US("Offsite")},
                                        {"Owner", Organizer(URL("carol", "other.example.net"))},
                                        {"Participants", Participants({Participant(URL("bob", "other.example.net"))})}});
  auto designate = EventsChain("designate");
  Watch watch(owner->Rights());
  // Written past the rights (as a delivery would): the owner joins.
  CxPropertyValueList values;
  values.AddValue(U("Participants"), Participants({Participant(URL("bob", "other.example.net")),
                                                   Participant(LocalURL("owner"), 1)}));
  // These values were added by name and go straight to the container, so they are translated here
  // before the write.
  pEvents->TranslatePropertyValues(values);
  pEvents->UpdateProperties(copy->aUid, copy, values, 1);
  ASSERT_EQ(watch.heard.changes.size(), 1u);
  auto n = watch.heard.changes[0].newValues;
  // Describe gives the number in decimal, so the text compared is "306".
  EXPECT_EQ(Describe(n["AccessMode"]), std::to_string(0x132));
  EXPECT_EQ(n.count("Participants"), 1u);
  EXPECT_EQ(n.count("Title"), 0u) << "what reads as before does not travel";

  // Bob's answer changes; the owner's access mode does not.
  values.Clear();
  // The list replaces the stored one as a whole. The owner's entry is repeated unchanged, because
  // leaving it out would undo the joining that the first write made.
  values.AddValue(U("Participants"), Participants({Participant(URL("bob", "other.example.net"), 2, true, 2),
                                                   Participant(LocalURL("owner"), 1)}));
  pEvents->TranslatePropertyValues(values);
  pEvents->UpdateProperties(copy->aUid, copy, values, 1);
  ASSERT_EQ(watch.heard.changes.size(), 2u);
  n = watch.heard.changes[1].newValues;
  EXPECT_EQ(n.count("AccessMode"), 0u);
  EXPECT_EQ(n.count("Title"), 0u);
  EXPECT_EQ(n.count("Participants"), 1u);
}

// A filter that counts its read hooks.
class CountingFilter : public CxPropertyFilter {
 public:
  // The hooks other than the counting one are empty, so this filter leaves names and values as
  // they are and the counter is its sole effect.
  void FilterWriteProperties(const CxContainerObject*, CxPropertyValueList&, short) override {}
  void PreFilterReadNames(CxPropertyFilterContext&, const CxContainerObject*, CxPropertyNameList&) override {}
  void PostFilterReadValues(CxPropertyFilterContext&, const CxContainerObject*, CxPropertyValueList&,
                            const CxPropertyNameList*) override {
    ++posts;
  }
  void TranslatePropertyNames(CxPropertyNameList&) override {}
  void SetTimeZone(CxTimeZone*) override {}
  std::atomic<int> posts{0};
};

// Removes another listener of the same layer when it hears a change.
class Remover : public ICxModifiedListener {
 public:
  Remover(ICxObjectAccess& access, ICxModifiedListener& victim) : rAccess(access), rVictim(victim) {}
  void ObjectModified(CxContainerObject*, CxContainerObject*, const CxPropertyValueList&,
                      const CxPropertyValueList&) override {
    // The removal happens while the layer is still going through its listeners, so that walk must
    // cope with an entry that disappears ahead of it.
    rAccess.RemoveModifiedListener(&rVictim);
    ++calls;
  }
  void ObjectCreated(CxContainerObject*) override { ++calls; }
  void ObjectRemoved(CxContainerObject*) override { ++calls; }
  int calls = 0;

 private:
  ICxObjectAccess& rAccess;
  ICxModifiedListener& rVictim;
};

// Listeners are added as first, second, remover and called from the last one back: remover drops
// first, second hears the change, and first is never reached. In the opposite order first would
// have heard it before its removal.
TEST_F(LayerTest, FilterLayerNotifiesLastAddedFirstAndOnlyWithListeners) {
  auto filter = std::make_unique<CountingFilter>();
  // Taken before the move, which hands over the pointer but leaves the filter where it is; valid
  // as long as the layer lives.
  CountingFilter& counter = *filter;
  CxPropertyFilterAccess layer(pEvents.get(), std::move(filter));
  CxContainerObject* item = StoreEvent({{"Title", US("a")}});
  CxPropertyValueList values = Values(layer, {{"Title", US("b")}});
  layer.UpdateProperties(item->aUid, item, values, 1);
  EXPECT_EQ(counter.posts, 0) << "no listener, no filtering";

  Heard first, second;
  layer.AddModifiedListener(&first);
  Remover remover(layer, first);
  layer.AddModifiedListener(&second);
  layer.AddModifiedListener(&remover);
  values = Values(layer, {{"Title", US("c")}});
  layer.UpdateProperties(item->aUid, item, values, 1);
  // Two listeners were called but the values were filtered once: the filtered result is shared by
  // the listeners of a change.
  EXPECT_EQ(counter.posts, 1);
  EXPECT_EQ(remover.calls, 1);
  EXPECT_EQ(second.changes.size(), 1u);
  EXPECT_TRUE(first.changes.empty()) << "removed by an earlier listener, so not called";
  // Only these two are still registered, since remover has already taken first out.
  layer.RemoveModifiedListener(&second);
  layer.RemoveModifiedListener(&remover);
}

// A viewer's write that loses its one value on the way down must still return kOk, without a
// notification and without a new modification stamp.
TEST_F(LayerTest, AWriteReducedToNothingWritesNothing) {
  Grant("viewer", 1, 1, 1);
  auto viewer = EventsChain("viewer");
  CxContainerObject* item = StoreEvent({{"Title", US("a")}});
  const DateTime stamp = item->aLastModified;
  Heard heard;
  // Listens on the container itself, below the viewer's layers, so any write that got through
  // would be heard here.
  pEvents->AddModifiedListener(&heard);
  CxPropertyValueList values = Values(viewer->Client(), {{"Title", US("b")}});
  EXPECT_EQ(viewer->Client().UpdateProperties(item->aUid, item, values, 1), ktlb::kOk);
  pEvents->RemoveModifiedListener(&heard);
  EXPECT_TRUE(heard.changes.empty());
  // The stamp was copied before the write; a write with an empty value list that still reached the
  // record could show here even though no property differs.
  EXPECT_EQ(item->aLastModified, stamp);
}

}  // namespace
}  // namespace chaintest
