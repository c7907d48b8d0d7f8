#include <gtest/gtest.h>

#include "base/work_area.h"

namespace vell {
namespace {

TEST(TWorkArea, ABlockTheSystemRefusesIsNone) {
  // More than a 32-bit process has room for.
  const TWorkArea area(size_t(3) << 30);
  EXPECT_FALSE(area);
  EXPECT_EQ(area.size(), 0u);
  EXPECT_EQ(area.data(), nullptr);
}

}  // namespace
}  // namespace vell
