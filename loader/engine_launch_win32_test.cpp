#include "loader/engine_launch_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "base/system_error.h"
#include "loader/engine_parameters.h"
#include "loader/loader_window_win32.h"
#include "setupdata/messages.h"
#include "tests/support/stand_in_engine_win32.h"
#include "tests/support/temp_dir_win32.h"

namespace vell {
namespace {

using testing::ReadEngineReport;
using testing::TScopedTempDir;
using testing::WinePath;

class RunEngineAndWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoaderMessages[MsgWin32ErrorFormat] = "%1.\r\n\r\nError %2: %3";
    LoaderMessages[MsgTempExecFailed] = "Unable to execute file in the temporary directory. Setup aborted";
    SetEnvironmentVariableA("VELL_ENGINE_REPORT", reportPath.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableA("VELL_ENGINE_REPORT", nullptr);
    ClearLoaderMessages();
  }

  // The text a start failure must carry: the format filled with the execute-failure message, the
  // error code in decimal and the system's text for that code.
  std::string ExpectedExecFailure(uint32_t code) {
    return SubstituteArgs(LoaderMessages[MsgWin32ErrorFormat],
                          {LoaderMessages[MsgTempExecFailed], std::to_string(code), SystemErrorText(code)});
  }

  TScopedTempDir dir;
  // Declared after dir, so dir already exists when this path is built from it.
  const std::string reportPath = dir / "report.txt";
  const std::string engine = WinePath(VELL_STAND_IN_ENGINE);
};

TEST_F(RunEngineAndWaitTest, PassesTheCommandLineAndTheExitCodeThrough) {
  char currentDirectory[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof currentDirectory, currentDirectory);
  // exitCode starts at 1, so the case for 0 shows the code was really stored; 0xFFFFFFFF checks
  // the full unsigned range.
  for (const uint32_t code : {0u, 3u, 0xFFFFFFFFu}) {
    const std::string parameters = EngineParameters(0, 0, 0, "C:\\no such\\setup.exe",
                                                    "/exit=" + std::to_string(code) + "  \"a b\" /SP- \\\"");
    uint32_t exitCode = 1;
    RunEngineAndWait(engine, parameters, exitCode);
    EXPECT_EQ(exitCode, code);
    auto report = ReadEngineReport(reportPath);
    EXPECT_EQ(report["cmdline"], "\"" + engine + "\" " + parameters);
    EXPECT_EQ(report["cwd"], currentDirectory) << "the engine starts in the loader's directory";
    EXPECT_EQ(report["handshake.source"], "C:\\no such\\setup.exe");
  }
}

TEST_F(RunEngineAndWaitTest, AQuitMessageDoesNotEndTheWait) {
  // The posted quit is only removed by the pump; with the engine sleeping 300 ms, an exit code of
  // 7 shows the wait went on past it.
  PostQuitMessage(0);
  uint32_t exitCode = 1;
  RunEngineAndWait(engine, EngineParameters(0, 0, 0, "x", "/send=sleep:300 /exit=7"), exitCode);
  EXPECT_EQ(exitCode, 7u) << "the wait lasted until the engine had ended";
  MSG message;
  EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "WM_QUIT was removed";
}

TEST_F(RunEngineAndWaitTest, TheLoaderWindowAnswersWhileTheEngineRuns) {
  TWindow loaderWindow = CreateLoaderWindow(GetModuleHandleA(nullptr));
  const uint32_t window = uint32_t(reinterpret_cast<uintptr_t>(loaderWindow.get()));
  uint32_t exitCode = 1;
  RunEngineAndWait(engine,
                   EngineParameters(window, 0, 0, "x",
                                    "/send=restart /send=quit /send=sleep:200 /send=lang:1 /send=wparam:12345 "
                                    "/send=queryend /exit=5"),
                   exitCode);
  loaderWindow.Close();
  EXPECT_EQ(exitCode, 5u);
  // These are set by the loader window while the engine runs; they are reset so that later tests
  // start from false and -1.
  EXPECT_TRUE(RestartRequested);
  EXPECT_EQ(RequestedLanguageIndex, 1);
  RestartRequested = false;
  RequestedLanguageIndex = -1;

  auto report = ReadEngineReport(reportPath);
  EXPECT_EQ(report["window.text"], "VellSetupLdrWindow");
  EXPECT_EQ(report["window.visible"], "no");
  for (const char* answer : {"answer.restart", "answer.lang:1", "answer.wparam:12345", "answer.queryend"}) {
    EXPECT_EQ(report[answer], "0") << answer;
  }
  EXPECT_EQ(report["answer.quit"], "posted");
}

TEST_F(RunEngineAndWaitTest, AnEngineThatCannotStartIsMessage98) {
  const std::string notAnExecutable = dir / "setup.tmp";
  // 5000 bytes of 'z' are no executable image, so starting it fails with ERROR_BAD_EXE_FORMAT.
  ASSERT_TRUE(testing::WriteWholeFile(notAnExecutable, std::string(5000, 'z')));
  struct Case {
    std::string file;
    uint32_t code;
  } cases[] = {{dir / "missing.tmp", ERROR_FILE_NOT_FOUND}, {notAnExecutable, ERROR_BAD_EXE_FORMAT}};
  for (const Case& c : cases) {
    uint32_t exitCode = 1;
    try {
      RunEngineAndWait(c.file, "/SL5=\"$0,0,0,x\" ", exitCode);
      ADD_FAILURE() << c.file << " started";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), ExpectedExecFailure(c.code));
    }
    // The failure is raised before any exit code is read, so the value passed in stays.
    EXPECT_EQ(exitCode, 1u);
  }
}

}  // namespace
}  // namespace vell
