#include "base/work_area.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vell {
namespace {

// Natively the block comes from the heap, so the sanitizers report an
// access past it, a block given back twice and one never given back.
TEST(TWorkArea, OwnsItsWholeBlockAndMovesIt) {
  TWorkArea area(100000);
  ASSERT_TRUE(area);
  ASSERT_EQ(area.size(), 100000u);
  std::memset(area.data(), 0xA5, area.size());

  uint8_t* const block = area.data();
  TWorkArea moved(std::move(area));
  EXPECT_FALSE(area);
  EXPECT_EQ(area.size(), 0u);
  EXPECT_EQ(moved.data(), block);

  moved = TWorkArea(4096);  // the first block is given back
  EXPECT_EQ(moved.size(), 4096u);
  moved = TWorkArea();
  EXPECT_FALSE(moved);
  EXPECT_EQ(moved.size(), 0u);
}

}  // namespace
}  // namespace vell
