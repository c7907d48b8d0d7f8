#pragma once
// The security of the loader's own temporary directory on the NT platform:
// full control for SYSTEM, the Administrators and the user the process
// runs as, passed on to the files and subdirectories made in it, and
// nothing for anyone else. The DACL is protected, so that the entries of a
// shared parent (the Windows directory's Temp lets every user add files to
// new subdirectories) stay out and nobody can put a DLL beside the engine.

#include <cstdint>

#include "base/local_memory_win32.h"
#include "base/system_function_win32.h"

namespace vell {

// The descriptor "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;<user>)"
// for the user of the process token, built with functions that NT 3.51
// and 4.0 have already; `advapi32` finds them. Without
// SetSecurityDescriptorControl (before Windows 2000) the DACL is not marked
// protected: those systems merge no parent's entries into it anyway. Null
// when a step fails, with `error` set to that step's code
// (ERROR_PROC_NOT_FOUND for a missing function).
TLocalMemory<void> BuildPrivateDirectorySecurity(const TProcLookup& advapi32, uint32_t& error);

}  // namespace vell
