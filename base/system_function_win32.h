#pragma once
// Functions that some supported systems lack, looked up by name: an import
// of one of them would keep the loader from starting on those systems.

#include <functional>

namespace vell {

// The address of the function `name`, or null when the system lacks it.
using TProcLookup = std::function<void*(const char* name)>;

// The export `name` of the already loaded system library `module`
// ("kernel32.dll"); null when either is missing. Nothing is loaded.
void* SystemFunction(const char* module, const char* name);
void* Kernel32Function(const char* name);
// advapi32 is loaded with the process: the loader imports from it.
void* Advapi32Function(const char* name);

}  // namespace vell
