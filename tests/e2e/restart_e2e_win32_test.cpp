// A restart that really starts. Wine carries it out by ending the
// session of the whole prefix, so this runs in a prefix of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "base/handles_win32.h"
#include "base/loader_messages.h"
#include "tests/e2e/setup_harness_win32.h"

namespace vell::testing {
namespace {

// A top-level window of the test process that notes the end-of-session
// query and refuses it, which is what a started restart looks like from
// another program.
class TSessionWatcher {
 public:
  TSessionWatcher() : Thread([this] { Run(); }) {
    QueryCount = 0;
    while (!Ready) Sleep(10);
  }
  ~TSessionWatcher() {
    PostThreadMessageA(ThreadId, WM_QUIT, 0, 0);
    Thread.join();
  }
  int Queries() const { return QueryCount; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYENDSESSION) {
      ++QueryCount;
      return FALSE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  void Run() {
    ThreadId = GetCurrentThreadId();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VellSessionWatcher";
    RegisterClassA(&windowClass);
    const TWindow window(CreateWindowExA(0, windowClass.lpszClassName, "session watcher", WS_OVERLAPPEDWINDOW, 0,
                                         0, 100, 100, nullptr, nullptr, windowClass.hInstance, nullptr));
    Ready = true;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  }

  static std::atomic<int> QueryCount;
  std::atomic<bool> Ready{false};
  DWORD ThreadId = 0;
  std::thread Thread;
};
std::atomic<int> TSessionWatcher::QueryCount{0};

// Waits up to `ms` for an end-of-session query.
bool SessionEndAsked(const TSessionWatcher& watcher, int ms) {
  for (int waited = 0; waited < ms && watcher.Queries() == 0; waited += 20) Sleep(20);
  return watcher.Queries() > 0;
}

std::string Text(const TLanguageText& language, int message) { return ShownText(language, message); }

TSetupSpec NoPrompt() {
  TSetupSpec wanted;
  wanted.StartupOptions = 1;
  return wanted;
}

using Restart = SetupTest;

TEST_F(Restart, IsStartedAfterTheCleanUpAndTheEnginesExitCodeStays) {
  TSessionWatcher watcher;
  const std::string bytes = BuildTestSetup(NoPrompt()).Bytes;
  Run(bytes, "/exit=6");
  EXPECT_FALSE(SessionEndAsked(watcher, 1000)) << "no restart without a request";

  const TSetupRun run = Run(bytes, "/send=restart /send=restart /exit=6");
  EXPECT_EQ(run.ExitCode, 6u);
  EXPECT_TRUE(run.Boxes.empty());
  EXPECT_TRUE(run.TempBaseEntries.empty());
  EXPECT_TRUE(SessionEndAsked(watcher, 10000));
}

// A user who does not hold the shutdown privilege: the loader is started
// with a token that lacks it. The box speaks the language the engine
// switched to, right to left for Hebrew.
TEST_F(Restart, FailsWithoutTheShutdownPrivilegeInTheEnginesLanguage) {
  TSessionWatcher watcher;
  TSetupSpec wanted = NoPrompt();
  wanted.Languages = {ShippedLanguageSpec("en"), ShippedLanguageSpec("de"), ShippedLanguageSpec("he")};
  const std::string bytes = BuildTestSetup(wanted).Bytes;
  const struct {
    const char* Request;
    const char* Language;
    UINT Direction;
  } cases[] = {{"lang:1", "de", 0}, {"lang:2", "he", MB_RTLREADING | MB_RIGHT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    TSetupRun run = Run(bytes, std::string("/send=") + c.Request + " /send=restart /exit=4",
                        {IDYES, /*WithoutShutdownPrivilege=*/true});
    EXPECT_EQ(run.Report["token.shutdown"], "absent") << "the restart cannot be allowed";
    EXPECT_EQ(run.ExitCode, 4u) << "a failed restart keeps the engine's exit code";
    ASSERT_EQ(run.Boxes.size(), 1u);
    const TLanguageText& shown = ShippedLanguage(c.Language);
    EXPECT_EQ(run.Boxes[0].Text, Text(shown, MsgRestartFailed));
    EXPECT_EQ(run.Boxes[0].Caption, Text(shown, MsgErrorCaption));
    EXPECT_TRUE(run.Boxes[0].HasOk && !run.Boxes[0].HasCancel);
    EXPECT_TRUE(run.Boxes[0].StyleNoted);
    EXPECT_EQ(run.Boxes[0].Style, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | c.Direction);
    EXPECT_EQ(run.Boxes[0].Note, "") << "the box comes after the clean-up";
    EXPECT_TRUE(run.TempBaseEntries.empty());
  }
  EXPECT_FALSE(SessionEndAsked(watcher, 1000));
}

// The built-in text that follows is English, so its box reads left to
// right although Hebrew stays active.
TEST_F(Restart, IsSkippedWhenTheLanguageSwitchFails) {
  TSessionWatcher watcher;
  TSetupSpec wanted = NoPrompt();
  wanted.Languages = {ShippedLanguageSpec("he"), ShippedLanguageSpec("en")};
  wanted.Languages[1].MessageData[100] ^= 1;  // fails its CRC when activated
  const TSetupRun run = Run(BuildTestSetup(wanted).Bytes, "/send=restart /send=lang:1 /exit=8");
  EXPECT_EQ(run.ExitCode, 8u) << "the engine had ended";
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].Text, kBuiltInCorruptText);
  EXPECT_EQ(run.Boxes[0].Caption, Text(ShippedLanguage("he"), MsgErrorCaption)) << "Hebrew is still active";
  EXPECT_TRUE(run.Boxes[0].StyleNoted);
  EXPECT_EQ(run.Boxes[0].Style, UINT(MB_OK | MB_ICONERROR));
  EXPECT_TRUE(run.TempBaseEntries.empty());
  EXPECT_FALSE(SessionEndAsked(watcher, 1000));
}

}  // namespace
}  // namespace vell::testing
