#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "toolkit/command/command_output.h"
#include "toolkit/command/file_io.h"
#include "toolkit/command/utf16_win32.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

std::string Refusal(const std::string& output, const std::vector<const TInputFile*>& inputs) {
  try {
    TOutputFile file(output, "setup", inputs);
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
  const std::string enginePath = dir + "\\engine.exe";
  {
    TOutputFile engine(enginePath, "engine", {});
    engine.Append("engine");
    engine.Commit(true);
  }
  {
    const TInputFile engine(enginePath, "setup engine");
    EXPECT_EQ(Refusal("NUL", {}), "cannot write the setup to NUL: it is a device; give the path of a file");
    EXPECT_EQ(Refusal(dir + "/ENGINE.EXE", {&engine}),
              "cannot write the setup to " + dir + "/ENGINE.EXE: it is the setup engine " + enginePath +
                  "; vellpack does not overwrite its inputs");
  }

  EXPECT_TRUE(DeleteFileW(WideFromUtf8(enginePath).c_str()));
  EXPECT_TRUE(RemoveDirectoryW(WideFromUtf8(dir).c_str())) << "no temporary file is left";
}

}  // namespace
}  // namespace vell
