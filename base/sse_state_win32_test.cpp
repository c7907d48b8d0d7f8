#include <gtest/gtest.h>
#include <windows.h>

#include "base/sse_state.h"

namespace vell {
namespace {

DWORD AskedFeature = 0;

BOOL WINAPI FeatureAbsent(DWORD feature) {
  AskedFeature = feature;
  return FALSE;
}

BOOL WINAPI FeaturePresent(DWORD feature) {
  AskedFeature = feature;
  return TRUE;
}

TEST(SystemSavesSseState, AskedOfTheSystemAndNoWhenItCannotBeAsked) {
  EXPECT_TRUE(SystemSavesSseState()) << "every system Wine emulates saves them";
  EXPECT_FALSE(SystemSavesSseState(nullptr)) << "a system without IsProcessorFeaturePresent";
  EXPECT_FALSE(SystemSavesSseState(reinterpret_cast<void*>(&FeatureAbsent)));
  EXPECT_EQ(AskedFeature, DWORD(PF_XMMI64_INSTRUCTIONS_AVAILABLE));
  AskedFeature = 0;
  EXPECT_TRUE(SystemSavesSseState(reinterpret_cast<void*>(&FeaturePresent)));
  EXPECT_EQ(AskedFeature, DWORD(PF_XMMI64_INSTRUCTIONS_AVAILABLE));
}

}  // namespace
}  // namespace vell
