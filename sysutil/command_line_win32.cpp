#include <windows.h>

#include "sysutil/command_line.h"

namespace vell {

size_t ArgumentCount() { return ArgumentCount(GetCommandLineA()); }

std::string ArgumentAt(int n) {
  if (n != 0) return ArgumentAt(GetCommandLineA(), n);
  char name[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
  return std::string(name, length);
}

std::string ArgumentTail() { return ArgumentTail(GetCommandLineA()); }

}  // namespace vell
