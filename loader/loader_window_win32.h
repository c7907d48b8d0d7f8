#pragma once
// The hidden window through which the engine talks to the loader, and the
// restart of Windows that the engine may ask for.

#include <windows.h>

#include <cstdint>

#include "base/handles_win32.h"

namespace vell {

// The message the engine sends; wParam selects the request.
constexpr UINT LoaderRequestMessage = WM_USER + 150;  // 1174
enum TLoaderRequest : WPARAM {
  lrRestart = 10000,   // restart Windows once the engine has ended
  lrLanguage = 10001,  // lParam: index of the language entry to speak
};

// State written by the window, read by the main sequence after the engine
// has ended. Only the loader's one thread touches it.
extern WNDPROC OldWindowProc;
extern bool RestartRequested;
extern int32_t RequestedLanguageIndex;  // -1: none requested

// Creates the hidden top-level "STATIC" window "VellSetupLdrWindow" and
// subclasses it with LoaderWindowProc. A failure is not detected: the owner
// then holds no window, the engine is told window 0 and its requests go
// nowhere.
TWindow CreateLoaderWindow(HINSTANCE instance);

// Stores the engine's requests and answers them with 0; refuses the end
// of the session while it exists; hands everything else to OldWindowProc.
LRESULT CALLBACK LoaderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The system calls of a restart, replaceable because a refused privilege
// cannot be arranged in a test.
struct TRestartApi {
  BOOL(WINAPI* OpenProcessToken)(HANDLE process, DWORD access, PHANDLE token);
  BOOL(WINAPI* LookupPrivilegeValueA)(LPCSTR systemName, LPCSTR name, PLUID luid);
  BOOL(WINAPI* AdjustTokenPrivileges)(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState,
                                      DWORD bufferLength, PTOKEN_PRIVILEGES previousState,
                                      PDWORD returnLength);
  BOOL(WINAPI* CloseHandle)(HANDLE handle);
  BOOL(WINAPI* ExitWindowsEx)(UINT flags, DWORD reason);
};
extern const TRestartApi SystemRestartApi;

// Starts a restart of Windows, on NT after enabling the shutdown privilege
// of the process's token. Returns false when the token cannot be opened,
// the privilege is not held, or the restart is refused; it does not wait
// for the restart.
bool RestartWindows(const TRestartApi& api, bool ntPlatform);
bool RestartWindows();

// The box shown when the restart failed: message 66 under the caption of
// message 68, with an exclamation icon.
void ShowRestartFailedBox();

}  // namespace vell
