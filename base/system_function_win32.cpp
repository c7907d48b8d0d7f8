/*
 * Finds exports by name in system libraries the process has already loaded, so no library is
 * loaded for the lookup.
 */
#include <windows.h>

#include "base/system_function_win32.h"

namespace vell {

void* SystemFunction(const char* module, const char* name) {
  // GetModuleHandleA only finds a loaded module and returns null for any other, without loading
  // it.
  const HMODULE handle = GetModuleHandleA(module);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(handle, name));
}

void* Kernel32Function(const char* name) { return SystemFunction("kernel32.dll", name); }

void* Advapi32Function(const char* name) { return SystemFunction("advapi32.dll", name); }

}  // namespace vell
