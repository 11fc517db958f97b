/*
 * Takes one pyx::OModule through failed loads, a successful load, symbol lookups and an unload,
 * showing that a failure leaves the object usable and that lookups without a library give null.
 */
#include <gtest/gtest.h>

#include "pyx/module.h"

namespace {

TEST(OModule, FailedLoadIsToleratedAndCanBeRetried) {
  pyx::OModule m;
  EXPECT_FALSE(m.load(kbu::OUString::createFromAscii("/nonexistent/libcxwrapper.so")));
  EXPECT_FALSE(m.isLoaded());
  EXPECT_EQ(m.getSymbol("cos"), nullptr);
  EXPECT_FALSE(m.load(kbu::OUString()));
  ASSERT_TRUE(m.load(kbu::OUString::createFromAscii("libm.so.6")));
  EXPECT_TRUE(m.isLoaded());
  EXPECT_NE(m.getSymbol("cos"), nullptr);
  EXPECT_EQ(m.getSymbol("no_such_symbol_here"), nullptr);
  m.unload();
  EXPECT_FALSE(m.isLoaded());
}

}  // namespace
