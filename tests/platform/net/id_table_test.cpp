// id_table_test.cpp - connection ids: a gone connection's id never reaches the newcomer in
// its slot, and no id is 0 (the room logic reads 0 as "no connection").
#include <gtest/gtest.h>

#include "platform/net/id_table.h"

namespace ys::net {
namespace {

TEST(IdTable, AGoneIdNeverFindsTheNextEntryInItsSlot) {
  IdTable<int> t;
  const uint64_t a = t.Insert(std::make_shared<int>(1));
  const uint64_t b = t.Insert(std::make_shared<int>(2));
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  t.Erase(a);
  const uint64_t c = t.Insert(std::make_shared<int>(3));  // takes a's slot
  EXPECT_EQ(c & 0xFFFFFFFFu, a & 0xFFFFFFFFu);
  EXPECT_NE(c, a);
  EXPECT_EQ(t.Find(a), nullptr);
  ASSERT_NE(t.Find(c), nullptr);
  EXPECT_EQ(**t.Find(c), 3);
  EXPECT_EQ(**t.Find(b), 2);
  t.Erase(a);  // already gone: nothing happens to c
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(t.Find(0), nullptr);
  EXPECT_EQ(t.Find(uint64_t{1} << 40 | 7), nullptr);  // a slot that was never used
  int seen = 0;
  t.ForEach([&](uint64_t id, const std::shared_ptr<int>& v) {
    EXPECT_EQ(t.Find(id)->get(), v.get());
    ++seen;
  });
  EXPECT_EQ(seen, 2);
  t.Clear();
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.Find(b), nullptr);
}

}  // namespace
}  // namespace ys::net
