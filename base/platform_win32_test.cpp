/*
 * Run under Wine, which reports the NT platform, so this must be true.
 */
#include "base/platform_win32.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

TEST(PlatformTest, WineIsTheNtPlatform) { EXPECT_TRUE(IsNtPlatform()); }

}  // namespace
}  // namespace vell
