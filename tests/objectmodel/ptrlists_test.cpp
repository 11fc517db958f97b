// Owned pointer lists delete exactly the entries they drop.

#include <gtest/gtest.h>

#include "objectmodel/ptrlists.h"
#include "objectmodel/requestvalues.h"

namespace {
// Counts the list entries that are alive, so that what the list says it holds can be compared with
// the destructor calls that really happened.
int gAlive = 0;
class Counted : public CxSortInfo {
 public:
  Counted() { ++gAlive; }
  ~Counted() override { --gAlive; }
};
}  // namespace

TEST(PtrLists, DeleteAndDestroyDeletesTheRange) {
  {
    CxObjectPtrList list;
    for (int i = 0; i < 5; ++i) list.Append(new Counted);
    EXPECT_EQ(gAlive, 5);
    list.DeleteAndDestroy(1, 2);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(gAlive, 3);
    // A count of 0 and a start past the end both do nothing.
    list.DeleteAndDestroy(2, 0);
    list.DeleteAndDestroy(9, 1);
    EXPECT_EQ(gAlive, 3);
    // The count is cut to what is there: of three entries only index 2 goes.
    list.DeleteAndDestroy(2, 100);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(gAlive, 2);
  }
  EXPECT_EQ(gAlive, 0);
}
