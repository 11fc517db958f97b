// A fixture whose password hashes are cheap: the iteration count is read back
// from each hash, so a low count runs the same code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "datamodel/passwordhash.h"

namespace caltest {

class CheapHashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CxPasswordHash::GetIterations();
    CxPasswordHash::SetIterations(1000);
  }
  void TearDown() override { CxPasswordHash::SetIterations(saved_); }
  uint32_t saved_ = 0;
};

}  // namespace caltest
