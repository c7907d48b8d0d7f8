// A DLL that the system loads into a setup's process once a test places
// its hook on the setup's main thread.
#include <windows.h>

#include "tests/e2e/box_style_hook_win32.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK BoxStyleHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  // A message box hands its parameters to its dialog with WM_INITDIALOG.
  if (code == HC_ACTION && message->message == WM_INITDIALOG && message->lParam != 0) {
    const auto* box = reinterpret_cast<const MSGBOXPARAMSW*>(message->lParam);
    if (box->cbSize == sizeof(MSGBOXPARAMSW)) {
      SetPropA(message->hwnd, vell::testing::kBoxStyleProperty,
               reinterpret_cast<HANDLE>(ULONG_PTR(box->dwStyle) | vell::testing::kBoxStyleNoted));
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
