#include <windows.h>

#include <cstring>

#include "base/loader_messages.h"
#include "base/platform_win32.h"
#include "base/system_error.h"
#include "sysutil/ansi_path_win32.h"
#include "sysutil/paths.h"
#include "sysutil/private_dir_security_win32.h"
#include "sysutil/temp_dir.h"

namespace vell {

namespace {

// What a call of the GetEnvironmentVariable kind writes into a buffer of
// `size` characters: its length when it fits, else the size it needs, the
// terminating zero included; 0 for nothing.
template <class Char, class Call>
std::basic_string<Char> ReadGrowing(size_t firstSize, Call call) {
  std::basic_string<Char> value(firstSize, Char());
  for (;;) {
    const DWORD n = call(&value[0], DWORD(value.size()));
    if (n == 0) return std::basic_string<Char>();
    if (n < value.size()) {
      value.resize(n);
      return value;
    }
    value.assign(n, Char());
  }
}

}  // namespace

// A value the code page cannot give exactly is passed over like a missing
// one: its look-alike could name another user's folder. The older platform
// has no UTF-16 environment; its ANSI value is the value.
std::string ReadEnvVar(const char* name, TShortPathStep shortPath) {
  const std::wstring wideName(name, name + std::strlen(name));  // the names are ASCII
  const std::wstring value = ReadGrowing<wchar_t>(MAX_PATH, [&](wchar_t* buffer, DWORD size) {
    return GetEnvironmentVariableW(wideName.c_str(), buffer, size);
  });
  if (!value.empty()) return AnsiPathOf(value, shortPath);
  return ReadGrowing<char>(255, [&](char* buffer, DWORD size) { return GetEnvironmentVariableA(name, buffer, size); });
}

std::string ReadEnvVar(const char* name) { return ReadEnvVar(name, SystemShortPath); }

std::string WindowsDirPath() {
  const std::wstring path = ReadGrowing<wchar_t>(MAX_PATH, GetWindowsDirectoryW);
  if (!path.empty()) return AnsiPathOf(path);
  return ReadGrowing<char>(MAX_PATH, GetWindowsDirectoryA);
}

std::string TempBasePath(bool ntPlatform, TShortPathStep shortPath) {
  // USERPROFILE means nothing to the older platform.
  static const char* const kNames[] = {"TMP", "TEMP", "USERPROFILE"};
  const size_t count = ntPlatform ? 3 : 2;
  for (size_t i = 0; i < count; ++i) {
    const std::string dir = ReadEnvVar(kNames[i], shortPath);
    if (!dir.empty() && IsExistingDirectory(dir)) return WithTrailingSeparator(ToFullPath(dir));
  }
  // Empty only when not even the Windows directory has an ANSI name.
  const std::string windows = WindowsDirPath();
  return windows.empty() ? windows : WithTrailingSeparator(ToFullPath(windows));
}

std::string TempBasePath(bool ntPlatform) { return TempBasePath(ntPlatform, SystemShortPath); }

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

TTempDirectory MakeTempDirectory(const std::function<bool(const std::string&)>& exists, bool ntPlatform,
                                 const TProcLookup& advapi32) {
  uint32_t securityError = 0;
  const TLocalMemory<void> descriptor =
      ntPlatform ? BuildPrivateDirectorySecurity(advapi32, securityError) : TLocalMemory<void>();
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
  for (;;) {
    const std::string base = TempBasePath();
    // Never a folder relative to wherever the current directory is.
    if (base.empty()) RaiseWin32Failure(FormatLoaderMessage(MsgDirCreateFailed, base), ERROR_NO_UNICODE_TRANSLATION);
    std::string name = FindFreeName(base, ".tmp", exists);
    // Without the descriptor the directory would take its parent's
    // permissions, which in a shared temporary directory let other users
    // add files beside the engine: no setup is better than that.
    if (ntPlatform && !descriptor) RaiseWin32Failure(FormatLoaderMessage(MsgDirCreateFailed, name), securityError);
    if (CreateDirectoryA(name.c_str(), ntPlatform ? &attributes : nullptr)) return TTempDirectory(std::move(name));
    const DWORD code = GetLastError();
    // Another process took the name since it was tested: search again.
    if (code != ERROR_ALREADY_EXISTS)
      RaiseWin32Failure(FormatLoaderMessage(MsgDirCreateFailed, name), code);
  }
}

TTempDirectory MakeTempDirectory(const std::function<bool(const std::string&)>& exists) {
  return MakeTempDirectory(exists, IsNtPlatform(), Advapi32Function);
}

TTempDirectory MakeTempDirectory() { return MakeTempDirectory(IsExistingPath); }

}  // namespace vell
