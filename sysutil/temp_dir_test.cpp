/*
 * Checks the name helpers against fixed numbers: the digit encoding, the clock seed and first
 * draw, the order and wrap of the search, and the message raised when every name is taken.
 */
#include "sysutil/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/exceptions.h"
#include "base/loader_messages.h"

namespace vell {
namespace {

TEST(TempDirName, Base32Digits) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "00000"},        {1, "00001"},        {31, "0000V"},          {32, "00010"},
      {0x123456, "14D2M"}, {0x1FFFFFF, "VVVVV"}, {0xFE000001, "00001"},  // bits above 24 unused
  };
  for (const auto& c : cases) EXPECT_EQ(Base32Digits(c.first), c.second) << c.first;
}

TEST(TempDirName, SeedFromClockAndFirstDraw) {
  SeedRandomFromClock([] { return TTimeOfDay{12, 34, 56, 789}; });
  EXPECT_EQ(RandomSeed, 45296789u);
  EXPECT_EQ(RandomBelow(0x2000000), 16402789u);
  EXPECT_EQ(RandomSeed, 2099557098u);
  SeedRandomFromClock([] { return TTimeOfDay{23, 59, 59, 999}; });
  EXPECT_EQ(RandomSeed, 86399999u);
}

TEST(TempDirName, SearchStartsAfterTheDrawnValueAndWraps) {
  RandomSeed = 0x4D60AE66;  // the next seed is 0xFFFFFFFF: start value 0x1FFFFFF
  std::vector<std::string> tested;
  const std::string name = FindFreeName("C:\\base", ".tmp", [&](const std::string& candidate) {
    tested.push_back(candidate);
    return tested.size() < 3;
  });
  EXPECT_EQ(name, "C:\\base\\kq-00002.tmp");
  EXPECT_EQ(tested, (std::vector<std::string>{"C:\\base\\kq-00000.tmp", "C:\\base\\kq-00001.tmp",
                                               "C:\\base\\kq-00002.tmp"}));
}

TEST(TempDirName, EveryNameTakenEndsWithMessage69) {
  const auto saved = LoaderMessages;
  LoaderMessages[MsgTooManyFilesInDir] =
      "Unable to create a file in the directory \"%1\" because it contains too many files";
  // Gives start value 16402789, as in the seeding test, so the first name tried is 16402789 + 1.
  RandomSeed = 45296789;
  uint32_t tests = 0;
  std::string first;
  try {
    // The directory already ends in separators and is used as given in each name, while the
    // message shows it without its trailing separators.
    FindFreeName("C:\\base\\\\", ".tmp", [&](const std::string& candidate) {
      if (tests++ == 0) first = candidate;
      return true;
    });
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "Unable to create a file in the directory \"C:\\base\" because it contains too "
                 "many files");
  }
  // Restored before the checks below, so the shared message table is back whatever they find.
  LoaderMessages = saved;
  // Every name but the start value was tested: 2^25 - 1 calls.
  EXPECT_EQ(tests, 0x1FFFFFFu);
  EXPECT_EQ(first, "C:\\base\\\\kq-" + Base32Digits(16402789 + 1) + ".tmp");
}

}  // namespace
}  // namespace vell
