#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "toolkit/command/file_io.h"
#include "toolkit/command/utf16_win32.h"
#include "toolkit/pe/build_error.h"

namespace vell {
namespace {

std::string Refusal(const std::string& output, const std::vector<std::string>& inputs) {
  try {
    WriteFileReplacing(output, "setup", inputs);
  } catch (const EBuildError& e) {
    return e.what();
  }
  return "";
}

// What only Windows has: device names in every folder, and names that
// differ in case and separator only.
TEST(FileIoWin32, RefusesDevicesAndInputsUnderOtherSpellings) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::string dir = Utf8FromWide(temp) + "vell-file-io-win32-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(dir).c_str(), nullptr));
  const std::string engine = dir + "\\engine.exe";
  WriteFileReplacing(engine, "engine");

  EXPECT_NE(Refusal("NUL", {}).find("the output NUL exists and is not a regular file: it is a device"),
            std::string::npos);
  EXPECT_NE(Refusal(dir + "/ENGINE.EXE", {engine}).find("is the same file as the input " + engine), std::string::npos);
  EXPECT_EQ(ReadInputFile(engine, "engine"), "engine");

  EXPECT_TRUE(DeleteFileW(WideFromUtf8(engine).c_str()));
  EXPECT_TRUE(RemoveDirectoryW(WideFromUtf8(dir).c_str())) << "no temporary file is left";
}

}  // namespace
}  // namespace vell
