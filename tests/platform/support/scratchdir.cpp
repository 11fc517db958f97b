/*
 * Gives the test's directory owner-only access and reports a failed removal.
 */
#include "scratchdir.h"

#include <sys/stat.h>

void ScratchDirTest::SetUp() {
  dir_ = DirEntry(DirEntryKind::kTemp).TempName();
  ASSERT_EQ(mkdir(dir_.GetFull().GetBuffer(), 0700), 0);
}

void ScratchDirTest::TearDown() { EXPECT_TRUE(dir_.Kill()); }
