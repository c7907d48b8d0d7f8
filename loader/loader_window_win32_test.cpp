/*
 * Tests the hidden loader window and RestartWindows. The window tests build a real window through
 * the fixture, send it messages and read the globals its procedure writes. The restart tests route
 * RestartWindows through fakes that record each call in order, so the token steps, the closing of
 * the handle and the restart are checked without touching the system.
 */
#include "loader/loader_window_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell {
namespace {

// TearDown destroys the window and resets the globals LoaderWindowProc writes, since they outlive
// each window and would carry one test's requests into the next.
class LoaderWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Window.Close();
    OldWindowProc = nullptr;
    RestartRequested = false;
    RequestedLanguageIndex = -1;
  }

  // LoaderWindow is declared after Window, so member initialization order makes it read the handle
  // already created.
  TWindow Window = CreateLoaderWindow(GetModuleHandleA(nullptr));
  const HWND LoaderWindow = Window.get();
};

TEST_F(LoaderWindowTest, IsAHiddenTopLevelStaticWindowWithItsName) {
  ASSERT_NE(LoaderWindow, nullptr);
  char text[64] = {};
  GetWindowTextA(LoaderWindow, text, sizeof text);
  EXPECT_STREQ(text, "VellSetupLdrWindow");
  char className[64] = {};
  GetClassNameA(LoaderWindow, className, sizeof className);
  EXPECT_STRCASEEQ(className, "Static");
  EXPECT_FALSE(IsWindowVisible(LoaderWindow));
  EXPECT_EQ(GetParent(LoaderWindow), nullptr);
  EXPECT_EQ(GetWindowLongA(LoaderWindow, GWL_WNDPROC), LONG(reinterpret_cast<LONG_PTR>(&LoaderWindowProc)));
  EXPECT_NE(OldWindowProc, nullptr);
}

// The steps share one window, so each row's expectations include what earlier rows stored: the
// restart flag stays true once set, and a wParam that is neither request changes neither value.
TEST_F(LoaderWindowTest, StoresRequestsAndAnswersThemWithZero) {
  struct Step {
    WPARAM wParam;
    LPARAM lParam;
    bool restart;
    int32_t language;
  } steps[] = {
      {10000, 0, true, -1},     {10000, 0, true, -1},  // a second restart request changes nothing
      {10001, 1, true, 1},      {10001, 0, true, 0},   // the later language wins
      {10001, -1, true, -1},                           // back to "none"
      {12345, 7, true, -1},     {0, 0, true, -1},      // unknown requests
  };
  for (const Step& s : steps) {
    EXPECT_EQ(SendMessageA(LoaderWindow, LoaderRequestMessage, s.wParam, s.lParam), 0);
    EXPECT_EQ(RestartRequested, s.restart) << s.wParam;
    EXPECT_EQ(RequestedLanguageIndex, s.language) << s.wParam << " " << s.lParam;
  }
}

int OldProcCalls = 0;
WNDPROC RealOldProc = nullptr;
// Put in place of OldWindowProc to count what LoaderWindowProc passes on; it forwards each message
// to the real procedure so the window still answers.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++OldProcCalls;
  return CallWindowProcA(RealOldProc, window, message, wParam, lParam);
}

TEST_F(LoaderWindowTest, OnlyOtherMessagesReachTheReplacedProcedure) {
  RealOldProc = OldWindowProc;
  OldWindowProc = &CountingProc;
  OldProcCalls = 0;

  EXPECT_EQ(SendMessageA(LoaderWindow, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0);
  EXPECT_EQ(SendMessageA(LoaderWindow, LoaderRequestMessage, 10000, 0), 0);
  EXPECT_EQ(OldProcCalls, 0);

  char text[64] = {};
  // WM_GETTEXT returns the copied length, 18 for "VellSetupLdrWindow", and it is the one message
  // here that goes on to CountingProc.
  EXPECT_EQ(SendMessageA(LoaderWindow, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 18);
  EXPECT_STREQ(text, "VellSetupLdrWindow");
  EXPECT_EQ(OldProcCalls, 1);
  // Restored before TearDown closes the window, so the messages of its destruction bypass the
  // counter.
  OldWindowProc = RealOldProc;
}

// A scripted stand-in for the token and restart calls.
struct FakeSystem {
  // The scripted answers: whether the token opens, the last error left by the adjust call, and the
  // restart's result.
  bool openSucceeds = true;
  DWORD adjustError = ERROR_SUCCESS;
  BOOL exitResult = TRUE;
  std::vector<std::string> calls;
  DWORD openAccess = 0;
  LUID lookedUp = {0x1234, 0x56};
  TOKEN_PRIVILEGES adjusted = {};
  bool adjustArgumentsAsExpected = false;
  UINT exitFlags = 0;
  DWORD exitReason = 0xFFFF;
};
// The fakes must match the TRestartApi pointer types, so they reach the current test's script
// through this global.
FakeSystem* Fake = nullptr;
HANDLE const kFakeToken = reinterpret_cast<HANDLE>(0x4321);

BOOL WINAPI FakeOpenProcessToken(HANDLE process, DWORD access, PHANDLE token) {
  Fake->calls.push_back(process == GetCurrentProcess() ? "open" : "open other");
  Fake->openAccess = access;
  *token = kFakeToken;
  return Fake->openSucceeds;
}

BOOL WINAPI FakeLookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid) {
  Fake->calls.push_back(std::string("lookup ") + (system ? system : "local") + " " + name);
  *luid = Fake->lookedUp;
  return TRUE;
}

BOOL WINAPI FakeAdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES state, DWORD length,
                                      PTOKEN_PRIVILEGES previous, PDWORD returnLength) {
  Fake->calls.push_back("adjust");
  Fake->adjusted = *state;
  Fake->adjustArgumentsAsExpected = token == kFakeToken && !disableAll && length == 0 && previous == nullptr &&
                                    returnLength == nullptr;
  // Leaves the error while still returning TRUE, since RestartWindows judges the privilege by
  // GetLastError alone.
  SetLastError(Fake->adjustError);
  return TRUE;
}

BOOL WINAPI FakeCloseHandle(HANDLE handle) {
  Fake->calls.push_back(handle == kFakeToken ? "close" : "close other");
  return TRUE;
}

BOOL WINAPI FakeExitWindowsEx(UINT flags, DWORD reason) {
  Fake->calls.push_back("exit");
  Fake->exitFlags = flags;
  Fake->exitReason = reason;
  return Fake->exitResult;
}

const TRestartApi FakeRestartApi = {&FakeOpenProcessToken, &FakeLookupPrivilegeValueA,
                                    &FakeAdjustTokenPrivileges, &FakeCloseHandle, &FakeExitWindowsEx};

TEST(RestartWindows, EnablesTheShutdownPrivilegeThenRestarts) {
  FakeSystem fake;
  Fake = &fake;
  EXPECT_TRUE(RestartWindows(FakeRestartApi, true));
  // The token is closed before ExitWindowsEx is called, when its owner's block ends.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"open", "lookup local SeShutdownPrivilege", "adjust",
                                                   "close", "exit"}));
  // 0x28 is TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY; Attributes 2 is SE_PRIVILEGE_ENABLED.
  EXPECT_EQ(fake.openAccess, 0x28u);
  EXPECT_TRUE(fake.adjustArgumentsAsExpected);
  EXPECT_EQ(fake.adjusted.PrivilegeCount, 1u);
  EXPECT_EQ(fake.adjusted.Privileges[0].Attributes, 2u);
  EXPECT_EQ(fake.adjusted.Privileges[0].Luid.LowPart, 0x1234u);
  EXPECT_EQ(fake.adjusted.Privileges[0].Luid.HighPart, 0x56);
  EXPECT_EQ(fake.exitFlags, UINT(EWX_REBOOT));
  EXPECT_EQ(fake.exitReason, 0u);
}

TEST(RestartWindows, Failures) {
  struct Case {
    const char* name;
    bool nt, openSucceeds;
    DWORD adjustError;
    BOOL exitResult;
    bool result;
    std::vector<std::string> calls;
  } cases[] = {
      {"token refused", true, false, 0, TRUE, false, {"open"}},
      {"privilege not held", true, true, ERROR_NOT_ALL_ASSIGNED, TRUE, false,
       {"open", "lookup local SeShutdownPrivilege", "adjust", "close"}},
      {"restart refused", true, true, 0, FALSE, false,
       {"open", "lookup local SeShutdownPrivilege", "adjust", "close", "exit"}},
      {"not NT: no token", false, false, ERROR_NOT_ALL_ASSIGNED, TRUE, true, {"exit"}},
      {"not NT, refused", false, true, 0, FALSE, false, {"exit"}},
  };
  // In the non-NT rows the token fakes are scripted to fail, yet the result follows ExitWindowsEx
  // alone, so the token steps are skipped; a refused privilege closes the token but never
  // restarts.
  for (const Case& c : cases) {
    FakeSystem fake;
    fake.openSucceeds = c.openSucceeds;
    fake.adjustError = c.adjustError;
    fake.exitResult = c.exitResult;
    Fake = &fake;
    EXPECT_EQ(RestartWindows(FakeRestartApi, c.nt), c.result) << c.name;
    EXPECT_EQ(fake.calls, c.calls) << c.name;
  }
}

}  // namespace
}  // namespace vell
