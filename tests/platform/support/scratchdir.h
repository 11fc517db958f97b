// A fresh directory under the platform's temporary directory for one test,
// removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tools/direntry.h"
#include "tools/string.h"

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The full path of `name` inside the directory.
  String PathOf(const char* name) const { return (dir_ + DirEntry(name)).GetFull(); }
  DirEntry dir_;
};
