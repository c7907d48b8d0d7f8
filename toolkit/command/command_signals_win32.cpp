#include "toolkit/command/command_signals.h"

#include <windows.h>

#include <stdexcept>

#include "toolkit/command/utf16_win32.h"

namespace vell {
namespace {

// The console's handler runs on a thread of its own: the paths are set and
// cleared under the lock, and the handler keeps the lock, so that no file
// can be renamed into place once the files are removed.
SRWLOCK Lock = SRWLOCK_INIT;
std::wstring* PathsToRemove[TRemoveOnSignal::kMostFiles] = {};
bool HandlerInstalled = false;

BOOL WINAPI RemoveAndExit(DWORD) {
  AcquireSRWLockExclusive(&Lock);
  // The files are open with FILE_SHARE_DELETE: each goes when the
  // process's handle to it is closed as the process ends.
  for (std::wstring* path : PathsToRemove)
    if (path) DeleteFileW(ExtendedPath(*path).c_str());
  // The exit code that the system's own handler gives, which says what
  // happened (Wine's gives 0).
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

TSignalBlock::TSignalBlock() {
  // Before the lock: an interruption inside the block waits for its end.
  if (!HandlerInstalled) HandlerInstalled = SetConsoleCtrlHandler(RemoveAndExit, TRUE);
  AcquireSRWLockExclusive(&Lock);
}

TSignalBlock::~TSignalBlock() { ReleaseSRWLockExclusive(&Lock); }

void TRemoveOnSignal::Register(const std::string& path) {
  auto* wide = new std::wstring(WideFromUtf8(path));
  if (Slot < 0) {
    for (int i = 0; i < kMostFiles && Slot < 0; ++i)
      if (!PathsToRemove[i]) Slot = i;
    if (Slot < 0) {
      delete wide;
      throw std::logic_error("too many files to remove on a signal");
    }
  }
  delete PathsToRemove[Slot];
  PathsToRemove[Slot] = wide;
}

void TRemoveOnSignal::Forget() {
  if (Slot < 0) return;
  delete PathsToRemove[Slot];
  PathsToRemove[Slot] = nullptr;
  Slot = -1;
}

TRemoveOnSignal::~TRemoveOnSignal() {
  if (Slot < 0) return;
  TSignalBlock block;
  Forget();
}

}  // namespace vell
