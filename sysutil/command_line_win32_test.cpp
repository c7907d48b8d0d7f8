#include <gtest/gtest.h>
#include <windows.h>

#include "sysutil/command_line.h"

namespace vell {
namespace {

TEST(CommandLine, ProcessArgumentsComeFromTheSystem) {
  char name[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
  ASSERT_GT(length, 0u);
  // Argument 0 is the module's full name, whatever the command line says.
  EXPECT_EQ(ArgumentAt(0), std::string(name, length));
  EXPECT_EQ(ArgumentCount(), ArgumentCount(GetCommandLineA()));
  EXPECT_EQ(ArgumentTail(), ArgumentTail(GetCommandLineA()));
  EXPECT_EQ(ArgumentAt(1), ArgumentAt(GetCommandLineA(), 1));
}

}  // namespace
}  // namespace vell
