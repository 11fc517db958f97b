// The members that stay writeable under restricted rights, per class and
// write level.
#include <gtest/gtest.h>

#include <string>

#include "access/restrictor.h"
#include "datamodel/event.h"
#include "datamodel/resource.h"
#include "datamodel/task.h"

namespace {

// Checks which member names stay writeable for a class at a given mode and flag, by joining the
// returned list with commas and comparing the text. The order of the names therefore counts as
// well as their presence.
std::string Names(const CxStrings& list) {
  std::string out;
  for (uint16_t i = 0; i < list.Count(); ++i) out += (i ? "," : "") + list.GetObject(i)->toUtf8();
  return out;
}

// The order of the calls is the point: asking for the base class first would expose a lookup that
// accepts any related class already entered.
TEST(RestrictedMembers, AnEntryIsFoundByItsExactClass) {
  // The base class first: a later task must not get its entry.
  EXPECT_EQ(Names(CxRestrictor::GetRestrictedMembers(CxScheduleItem::StaticGetClass()).GetWriteable(0x32, false)),
            "AccessLevel");
  EXPECT_EQ(Names(CxRestrictor::GetRestrictedMembers(CxTask::StaticGetClass()).GetWriteable(0x32, false)),
            "AccessLevel,CompletionPercentage,CompletionDate");
  EXPECT_EQ(Names(CxRestrictor::GetRestrictedMembers(CxEvent::StaticGetClass()).GetWriteable(0x31, false)),
            "Reminders,AccessLevel");
  // Repeated calls must return the same object, not an equal copy.
  EXPECT_EQ(&CxRestrictor::GetRestrictedMembers(CxTask::StaticGetClass()),
            &CxRestrictor::GetRestrictedMembers(CxTask::StaticGetClass()));
}

TEST(RestrictedMembers, WriteableListsByLevel) {
  // For a task, mode 0x30 gives nothing without the flag and "AccessLevel" with it, while 0x33
  // gives nothing even with it.
  struct {
    CxObjectClassBase* cls;
    unsigned short mode;
    bool flag;
    const char* names;
  } cases[] = {
      {&CxTask::StaticGetClass(), 0x31, false, "AccessLevel"},
      {&CxTask::StaticGetClass(), 0x32, false, "AccessLevel,CompletionPercentage,CompletionDate"},
      {&CxTask::StaticGetClass(), 0x30, true, "AccessLevel"},
      {&CxTask::StaticGetClass(), 0x30, false, ""},
      {&CxTask::StaticGetClass(), 0x33, true, ""},
      {&CxEvent::StaticGetClass(), 0x32, false, "Reminders,AccessLevel"},
      {&CxEvent::StaticGetClass(), 0x130, true, "Reminders,AccessLevel"},
      {&CxProtocolTask::StaticGetClass(), 0x32, false, "AccessLevel,CompletionPercentage,CompletionDate"},
      {&CxResource::StaticGetClass(), 0x31, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Names(CxRestrictor::GetRestrictedMembers(*c.cls).GetWriteable(c.mode, c.flag)), c.names)
        << c.cls->GetName().toUtf8() << " " << c.mode;
  // Compares addresses: the empty answer is the one shared list, not a fresh empty one.
  EXPECT_EQ(&CxRestrictor::GetRestrictedMembers(CxTask::StaticGetClass()).GetWriteable(0x33, true),
            &CxRestrictedMembers::_aEmpty);
}

}  // namespace
