#pragma once
// The security of the loader's own temporary directory on the NT platform:
// full control for SYSTEM, the Administrators and the user the process
// runs as, passed on to the files and subdirectories made in it, and
// nothing for anyone else. The DACL is protected, so that the entries of a
// shared parent (the Windows directory's Temp lets every user add files to
// new subdirectories) stay out and nobody can put a DLL beside the engine.

#include <cstdint>

#include "base/local_memory_win32.h"
#include "sysutil/hardening.h"

namespace vell {

// advapi32's export of that name, or null when the system lacks it.
void* Advapi32Function(const char* name);

// The descriptor "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;<user>)"
// for the user of the process token, made by the system's SDDL functions.
// `advapi32` finds GetTokenInformation, ConvertSidToStringSidA and
// ConvertStringSecurityDescriptorToSecurityDescriptorA, which systems
// before Windows 2000 lack. Null when a step fails, with `error` set to
// that step's code (ERROR_PROC_NOT_FOUND for a missing function).
TLocalMemory<void> BuildPrivateDirectorySecurity(const TProcLookup& advapi32, uint32_t& error);

}  // namespace vell
