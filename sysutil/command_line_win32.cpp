#include <windows.h>

#include "base/exceptions.h"
#include "base/text.h"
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

std::string OwnFileName(const std::wstring& moduleName, TShortPathStep shortPath) {
  // The older platform has no UTF-16 name: its ANSI name is the name.
  if (moduleName.empty()) {
    char name[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
    return std::string(name, length);
  }
  std::string path = AnsiPathOf(moduleName, shortPath);
  // The ANSI function would give a look-alike, which may name another
  // file: better no setup than someone else's. The box shows the name
  // whole, since it is shown through UTF-16.
  if (path.empty())
    throw Exception("Setup cannot open its own file \"" +
                    Utf16ToUtf8(reinterpret_cast<const char16_t*>(moduleName.data()), moduleName.size()) +
                    "\", because its path holds characters that the system's code page lacks. Copy the file to a "
                    "folder with a plain name, such as C:\\Setup, and start it from there");
  return path;
}

size_t ArgumentCount() { return ArgumentCount(GetCommandLineA()); }

std::string ArgumentAt(int n) {
  if (n != 0) return ArgumentAt(GetCommandLineA(), n);
  return OwnFileName(ModuleFileNameW(), SystemShortPath);
}

std::string ArgumentTail() { return ArgumentTail(GetCommandLineA()); }

}  // namespace vell
