#include "toolkit/command/command_signals.h"

#include <windows.h>

#include "toolkit/command/utf16_win32.h"

namespace vell {
namespace {

// The console's handler runs on a thread of its own: the path is set and
// cleared under the lock, and the handler keeps the lock, so that the file
// can no longer be renamed into place once it is removed.
SRWLOCK Lock = SRWLOCK_INIT;
std::wstring* PathToRemove = nullptr;
bool HandlerInstalled = false;

BOOL WINAPI RemoveAndExit(DWORD) {
  AcquireSRWLockExclusive(&Lock);
  // The file is open with FILE_SHARE_DELETE: it goes when the process's
  // handle to it is closed as the process ends.
  if (PathToRemove) DeleteFileW(PathToRemove->c_str());
  // The exit code that the system's own handler gives, which says what
  // happened (Wine's gives 0).
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void SetPath(const std::string* path) {
  delete PathToRemove;
  PathToRemove = path ? new std::wstring(WideFromUtf8(*path)) : nullptr;
}

}  // namespace

TSignalBlock::TSignalBlock() {
  // Before the lock: an interruption inside the block waits for its end.
  if (!HandlerInstalled) HandlerInstalled = SetConsoleCtrlHandler(RemoveAndExit, TRUE);
  AcquireSRWLockExclusive(&Lock);
}

TSignalBlock::~TSignalBlock() { ReleaseSRWLockExclusive(&Lock); }

void TRemoveOnSignal::Register(const std::string& path) { SetPath(&path); }

void TRemoveOnSignal::Forget() { SetPath(nullptr); }

TRemoveOnSignal::~TRemoveOnSignal() {
  if (!PathToRemove) return;
  TSignalBlock block;
  Forget();
}

}  // namespace vell
