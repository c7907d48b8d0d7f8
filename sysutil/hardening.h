#pragma once
// What the loader does to its own process before it reads options or its
// own file: a safe library search, data execution prevention, one quiet
// load of shell32.dll, and private copies of its image pages.

#include <cstdint>

#ifdef _WIN32
#include "base/system_function_win32.h"
#endif

namespace vell {

#ifdef _WIN32
// SetDllDirectoryW(L""), SetSearchPathMode(0x8001) and
// SetProcessDEPPolicy(1), each only when `lookup` finds it in kernel32;
// results are not looked at.
void HardenProcess(const TProcLookup& lookup);
void HardenProcess();

// Loads shell32.dll without error boxes and lets the system do one
// message-table lookup, so both happen while start-up is hardened.
void EarlySystemSetup();

// LoadLibraryA with `errorMode` in force. Afterwards the previous error
// mode and the x87 control word are back and no x87 exception is pending,
// whatever the library's start-up did.
void* LoadLibraryWithErrorMode(const char* name, unsigned errorMode);

// Writes once to every committed, unguarded page of the allocation that
// starts at `imageBase`, so each becomes the process's own copy. Read-only
// and execute-only regions are lifted to PAGE_EXECUTE_READWRITE for the
// writes and set back; a region that cannot be lifted is passed over.
void TouchImagePages(const void* imageBase);

// A locked OR of zero into the word: its value stays, its page is written.
void TouchPageWord(volatile uint32_t* address);
#endif

}  // namespace vell
