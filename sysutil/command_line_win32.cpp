#include <windows.h>

#include "sysutil/ansi_path_win32.h"
#include "sysutil/command_line.h"

namespace vell {
namespace {

// The own module's name in UTF-16, however long; empty when it fails.
std::wstring ModuleFileNameW() {
  constexpr size_t kLongestPath = 32768;
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &name[0], DWORD(name.size()));
    if (n == 0) return std::wstring();
    if (n < name.size()) {
      name.resize(n);
      return name;
    }
    // Cut short to the buffer: no size is reported, so try a larger one.
    if (name.size() >= kLongestPath) return std::wstring();
    name.assign(name.size() * 2, L'\0');
  }
}

}  // namespace

size_t ArgumentCount() { return ArgumentCount(GetCommandLineA()); }

std::string ArgumentAt(int n) {
  if (n != 0) return ArgumentAt(GetCommandLineA(), n);
  // The ANSI name has "?" for every character the code page lacks and is
  // cut at MAX_PATH bytes, and then the loader cannot open its own file:
  // the UTF-16 name made openable comes first.
  const std::string path = AnsiPathOf(ModuleFileNameW());
  if (!path.empty()) return path;
  char name[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
  return std::string(name, length);
}

std::string ArgumentTail() { return ArgumentTail(GetCommandLineA()); }

}  // namespace vell
