#include <windows.h>

#include "sysutil/ansi_path_win32.h"

namespace vell {
namespace {

// Empty unless every character has bytes of its own in the ANSI code page
// and they fit in fewer than MAX_PATH bytes. A best-fit stand-in ('a' for
// U+0101) would name another file or none. A UTF-8 ANSI code page refuses
// the flag and so fails here, but its ANSI functions give the exact bytes
// anyway.
std::string ExactAnsi(const wchar_t* path, size_t length) {
  char buffer[MAX_PATH];
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, int(length), buffer, MAX_PATH - 1, nullptr,
                                    &usedDefault);
  if (n <= 0 || usedDefault) return std::string();
  return std::string(buffer, size_t(n));
}

}  // namespace

std::string AnsiPathOf(const std::wstring& path) {
  if (path.empty()) return std::string();
  std::string ansi = ExactAnsi(path.data(), path.size());
  if (!ansi.empty()) return ansi;
  // A short form of MAX_PATH characters or more would not do either.
  wchar_t shortPath[MAX_PATH];
  const DWORD n = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::string();
  return ExactAnsi(shortPath, n);
}

}  // namespace vell
