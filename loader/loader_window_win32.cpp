#include "loader/loader_window_win32.h"

#include "base/loader_messages.h"
#include "base/message_box_win32.h"
#include "base/platform_win32.h"
#include "setupdata/language.h"

namespace vell {

WNDPROC OldWindowProc = nullptr;
bool RestartRequested = false;
int32_t RequestedLanguageIndex = -1;

TWindow CreateLoaderWindow(HINSTANCE instance) {
  // No WS_VISIBLE: the window is never shown; it exists to have a handle.
  TWindow window(CreateWindowExA(0, "STATIC", "VellSetupLdrWindow", 0, 0, 0, 0, 0, nullptr, nullptr,
                                 instance, nullptr));
  OldWindowProc = reinterpret_cast<WNDPROC>(
      SetWindowLongA(window.get(), GWL_WNDPROC, LONG(reinterpret_cast<LONG_PTR>(&LoaderWindowProc))));
  return window;
}

LRESULT CALLBACK LoaderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // While the engine runs, ending the session would kill it halfway.
  if (message == WM_QUERYENDSESSION) return 0;
  if (message == LoaderRequestMessage) {
    // Requests only take effect once the engine has ended.
    if (wParam == lrRestart) {
      RestartRequested = true;
    } else if (wParam == lrLanguage) {
      RequestedLanguageIndex = int32_t(lParam);
    }
    return 0;
  }
  return CallWindowProcA(OldWindowProc, window, message, wParam, lParam);
}

const TRestartApi SystemRestartApi = {&::OpenProcessToken, &::LookupPrivilegeValueA,
                                      &::AdjustTokenPrivileges, &::CloseHandle, &::ExitWindowsEx};

bool RestartWindows(const TRestartApi& api, bool ntPlatform) {
  if (ntPlatform) {
    HANDLE opened;
    if (!api.OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &opened)) {
      return false;
    }
    // Closed at the end of this block, before the restart is asked for.
    const THandle token(opened, api.CloseHandle);
    TOKEN_PRIVILEGES privileges = {};
    api.LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    api.AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    // AdjustTokenPrivileges succeeds also when it could not enable the
    // privilege; only the last error (1300) tells.
    const DWORD error = GetLastError();
    if (error != ERROR_SUCCESS) return false;
  }
  return api.ExitWindowsEx(EWX_REBOOT, 0) != 0;
}

bool RestartWindows() { return RestartWindows(SystemRestartApi, IsNtPlatform()); }

void ShowRestartFailedBox() {
  const std::string caption = LoaderMessageText(MsgErrorCaption);
  ShowMessageBox(LoaderMessageText(MsgRestartFailed), &caption,
                 MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | ActiveLanguageBoxFlags());
}

}  // namespace vell
