#include <windows.h>

#include "base/loader_messages.h"
#include "base/platform_win32.h"
#include "base/system_error.h"
#include "sysutil/paths.h"
#include "sysutil/temp_dir.h"

namespace vell {

std::string ReadEnvVar(const char* name) {
  std::string value(255, '\0');
  for (;;) {
    const DWORD n = GetEnvironmentVariableA(name, &value[0], DWORD(value.size()));
    if (n == 0) return std::string();
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    // Too small: n is the size needed, terminating zero included.
    value.assign(n, '\0');
  }
}

std::string WindowsDirPath() {
  std::string buffer(MAX_PATH, '\0');
  UINT n = GetWindowsDirectoryA(&buffer[0], UINT(buffer.size()));
  if (n >= buffer.size()) {
    // Longer than any Windows directory should be, but take it whole
    // rather than a cut-off path.
    buffer.assign(n, '\0');
    n = GetWindowsDirectoryA(&buffer[0], UINT(buffer.size()));
    if (n >= buffer.size()) n = 0;
  }
  buffer.resize(n);
  return buffer;
}

std::string TempBasePath(bool ntPlatform) {
  // USERPROFILE means nothing to the older platform.
  static const char* const kNames[] = {"TMP", "TEMP", "USERPROFILE"};
  const size_t count = ntPlatform ? 3 : 2;
  for (size_t i = 0; i < count; ++i) {
    const std::string dir = ReadEnvVar(kNames[i]);
    if (!dir.empty() && IsExistingDirectory(dir)) return WithTrailingSeparator(ToFullPath(dir));
  }
  return WithTrailingSeparator(ToFullPath(WindowsDirPath()));
}

std::string TempBasePath() { return TempBasePath(IsNtPlatform()); }

void SeedRandomFromClock() {
  SeedRandomFromClock([] {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return TTimeOfDay{now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
  });
}

std::string FindFreeName(const std::string& directory, const std::string& extension) {
  return FindFreeName(directory, extension, IsExistingPath);
}

TTempDirectory MakeTempDirectory(const std::function<bool(const std::string&)>& exists) {
  for (;;) {
    std::string name = FindFreeName(TempBasePath(), ".tmp", exists);
    if (CreateDirectoryA(name.c_str(), nullptr)) return TTempDirectory(std::move(name));
    const DWORD code = GetLastError();
    // Another process took the name since it was tested: search again.
    if (code != ERROR_ALREADY_EXISTS)
      RaiseWin32Failure(FormatLoaderMessage(MsgDirCreateFailed, name), code);
  }
}

TTempDirectory MakeTempDirectory() { return MakeTempDirectory(IsExistingPath); }

}  // namespace vell
