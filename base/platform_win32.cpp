#include "base/platform_win32.h"

#include <windows.h>

namespace vell {

namespace {

bool QueryNtPlatform() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  // Deprecated but exactly what is asked for: only the platform is used.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return false;
#pragma GCC diagnostic pop
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

bool IsNtPlatform() {
  static const bool nt = QueryNtPlatform();
  return nt;
}

}  // namespace vell
