#include "base/system_function_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace vell {
namespace {

TEST(SystemFunction, FindsLoadedExportsAndNullForWhatIsMissing) {
  EXPECT_EQ(Kernel32Function("GetACP"), reinterpret_cast<void*>(&GetACP));
  EXPECT_EQ(Advapi32Function("OpenProcessToken"), reinterpret_cast<void*>(&OpenProcessToken));
  EXPECT_EQ(Kernel32Function("NoSuchFunctionAnywhere"), nullptr);
  // A library the process has not loaded is not loaded for the lookup.
  EXPECT_EQ(SystemFunction("no_such_library.dll", "GetACP"), nullptr);
  ASSERT_EQ(GetModuleHandleA("winspool.drv"), nullptr);
  EXPECT_EQ(SystemFunction("winspool.drv", "OpenPrinterA"), nullptr);
  EXPECT_EQ(GetModuleHandleA("winspool.drv"), nullptr);
}

}  // namespace
}  // namespace vell
