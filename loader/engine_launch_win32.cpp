#include "loader/engine_launch_win32.h"

#include <windows.h>

#include "base/handles_win32.h"
#include "base/loader_messages.h"
#include "base/system_error.h"
#include "loader/engine_parameters.h"

namespace vell {
namespace {

// Every wake-up reason but raw input.
constexpr DWORD kWakeMask = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_TIMER |
                            QS_PAINT | QS_SENDMESSAGE | QS_HOTKEY;
static_assert(kWakeMask == 0xFF, "the wake mask of the wait");

}  // namespace

void PumpPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void RunEngineAndWait(const std::string& engineFileName, const std::string& parameters,
                      uint32_t& exitCode) {
  std::string commandLine = EngineCommandLine(engineFileName, parameters);
  STARTUPINFOA startupInfo = {};
  startupInfo.cb = sizeof startupInfo;
  PROCESS_INFORMATION processInfo = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startupInfo, &processInfo)) {
    RaiseWin32Failure(MsgTempExecFailed);
  }
  const THandle process(processInfo.hProcess);
  // Only the process is waited for.
  THandle(processInfo.hThread).Close();

  // The engine's requests are sent messages; they reach the loader window
  // only while this thread looks at its queue, so the wait wakes for them.
  HANDLE waitHandle = process.get();
  do {
    PumpPendingMessages();
  } while (MsgWaitForMultipleObjects(1, &waitHandle, FALSE, INFINITE, kWakeMask) == WAIT_OBJECT_0 + 1);
  // Messages that arrived together with the end of the engine.
  PumpPendingMessages();

  DWORD code;
  if (GetExitCodeProcess(process.get(), &code)) exitCode = code;
}

}  // namespace vell
