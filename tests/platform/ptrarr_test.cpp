/*
 * Tests two lists of untyped pointers by their positions. KtPtrarrPlain is a plain array with
 * 16-bit positions, while Container also keeps a current entry that inserts and removals must
 * carry along. The entries are addresses within v, used only for identity.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/container.h"
#include "tools/ptrarr.h"

namespace {
int v[8];
}

TEST(KtPtrarrPlain, InsertRemoveAndPositions) {
  KtPtrarrPlain a(0, 5);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.GetPos(&v[0]), kPtrarrNone);
  EXPECT_TRUE(a.Insert(&v[1], 0));
  EXPECT_TRUE(a.Insert(&v[3], 7));  // beyond the end appends
  EXPECT_TRUE(a.Insert(&v[0], 0));
  void* run[] = {&v[2], &v[2]};
  // Inserts both pointers at position 2, before &v[3].
  EXPECT_TRUE(a.Insert(run, 2, 2));
  ASSERT_EQ(a.Count(), 5);
  const void* expected[] = {&v[0], &v[1], &v[2], &v[2], &v[3]};
  for (uint16_t i = 0; i < 5; ++i) EXPECT_EQ(a[i], expected[i]);
  EXPECT_EQ(a.GetPos(&v[2]), 2);  // the first equal entry
  EXPECT_EQ(a.GetObject(5), nullptr);
  a.Remove(1, 2);
  ASSERT_EQ(a.Count(), 3);
  EXPECT_EQ(a[1], &v[2]);
  a.Remove(2, 100);  // clamped
  EXPECT_EQ(a.Count(), 2);
  a.Remove(9);  // nothing
  EXPECT_EQ(a.Count(), 2);
  EXPECT_TRUE(a.Replace(&v[7], 1));
  EXPECT_FALSE(a.Replace(&v[7], 2));
  EXPECT_EQ(a.GetPos(&v[7]), 1);
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
}

TEST(KtPtrarrPlain, HoldsAtMost65535Entries) {
  KtPtrarrPlain a(0, 1000);
  // 65534 entries plus one reach 65535, the largest uint16_t count, so the next append must fail.
  std::vector<void*> many(65535, &v[0]);
  EXPECT_TRUE(a.Insert(many.data(), 65534, 0));
  EXPECT_TRUE(a.Append(&v[1]));
  EXPECT_EQ(a.Count(), 65535);
  EXPECT_EQ(a.GetPos(&v[1]), 65534);
  EXPECT_FALSE(a.Append(&v[2]));
  EXPECT_EQ(a.Count(), 65535);
}

TEST(Container, WalkFollowsInsertsAndRemovals) {
  Container c;
  EXPECT_EQ(c.First(), nullptr);
  for (int i = 0; i < 4; ++i) c.Insert(&v[i]);
  c.Insert(nullptr);  // ignored
  EXPECT_EQ(c.Count(), 4u);
  EXPECT_EQ(c.First(), &v[0]);
  EXPECT_EQ(c.Next(), &v[1]);
  // The list becomes 5, 0, 1, 2, 3, so the current entry moves from position 1 to 2.
  c.Insert(&v[5], 0);  // before the current entry: it stays current
  EXPECT_EQ(c.GetCurObject(), &v[1]);
  EXPECT_EQ(c.GetCurPos(), 2u);
  EXPECT_EQ(c.Remove(2u), &v[1]);  // the current one: its successor becomes current
  EXPECT_EQ(c.GetCurObject(), &v[2]);
  EXPECT_EQ(c.Last(), &v[3]);
  // Stepping past the end answers null but leaves the last entry current, as the next removal
  // relies on.
  EXPECT_EQ(c.Next(), nullptr);
  EXPECT_EQ(c.Remove(&v[3]), &v[3]);  // the last and current: its predecessor
  EXPECT_EQ(c.GetCurObject(), &v[2]);
  EXPECT_EQ(c.Prev(), &v[0]);
  EXPECT_EQ(c.GetPos(&v[7]), kContainerEntryNotFound);
  EXPECT_EQ(c.Replace(&v[7], 0), &v[5]);
  EXPECT_EQ(c.GetObject(0), &v[7]);
  c.Clear();
  EXPECT_EQ(c.GetCurObject(), nullptr);
  EXPECT_EQ(c.GetCurPos(), kContainerEntryNotFound);
}
