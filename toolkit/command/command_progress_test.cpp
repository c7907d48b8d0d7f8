#include "toolkit/command/command_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vell {
namespace {

// The meter on a clock the test turns: silent for the first second and
// when not enabled, then one line refreshed in place and erased at the end.
TEST(ProgressMeter, ShowsOnlyLongRunsOnATerminal) {
  double now = 100;
  const auto clock = [&] { return now; };
  for (const bool enabled : {false, true}) {
    std::ostringstream err;
    {
      TProgressMeter meter(err, enabled, "building s.exe", clock);
      meter.SetTotal(4 << 20);
      meter.Update(1 << 20);
      now += 0.9;
      meter.Update(2 << 20);
      EXPECT_EQ(err.str(), "");
      now += 0.2;
      meter.Update(3 << 20);
      now += 0.1;
      meter.Update(3 << 20);  // within the refresh period: not shown again
      now += 1;
      meter.SetPart("engine block");
      meter.Update(4 << 20);
    }
    const std::string first = "\rvellpack: building s.exe: 75% (3.0 MiB of 4.0 MiB)";
    const std::string second = "\rvellpack: building s.exe: engine block, 100% (4.0 MiB of 4.0 MiB)";
    EXPECT_EQ(err.str(), enabled ? first + "\rvellpack: building s.exe: engine block, 75% (3.0 MiB of 4.0 MiB)" +
                                       second + "\r" + std::string(second.size() - 1, ' ') + "\r"
                                 : "");
  }
}

}  // namespace
}  // namespace vell
