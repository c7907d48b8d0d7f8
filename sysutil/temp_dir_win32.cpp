#include <windows.h>

#include <cstring>

#include "base/loader_messages.h"
#include "setupdata/error_reporting.h"
#include "setupdata/messages.h"
#include "setupdata/platform_win32.h"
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

// The ANSI functions give "?" for a character the code page lacks, which
// names no directory: the UTF-16 value made openable comes first.
std::string ReadEnvVar(const char* name) {
  const std::wstring wideName(name, name + std::strlen(name));  // the names are ASCII
  const std::string path = AnsiPathOf(ReadGrowing<wchar_t>(MAX_PATH, [&](wchar_t* buffer, DWORD size) {
    return GetEnvironmentVariableW(wideName.c_str(), buffer, size);
  }));
  if (!path.empty()) return path;
  return ReadGrowing<char>(255, [&](char* buffer, DWORD size) { return GetEnvironmentVariableA(name, buffer, size); });
}

std::string WindowsDirPath() {
  const std::string path = AnsiPathOf(ReadGrowing<wchar_t>(MAX_PATH, GetWindowsDirectoryW));
  if (!path.empty()) return path;
  return ReadGrowing<char>(MAX_PATH, GetWindowsDirectoryA);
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

std::string MakeTempDirectory(const std::function<bool(const std::string&)>& exists, bool ntPlatform,
                              const TProcLookup& advapi32) {
  uint32_t securityError = 0;
  const TLocalMemory<void> descriptor =
      ntPlatform ? BuildPrivateDirectorySecurity(advapi32, securityError) : TLocalMemory<void>();
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.Get(), FALSE};
  for (;;) {
    const std::string name = FindFreeName(TempBasePath(), ".tmp", exists);
    // Without the descriptor the directory would take its parent's
    // permissions, which in a shared temporary directory let other users
    // add files beside the engine: no setup is better than that.
    if (ntPlatform && !descriptor) RaiseWin32Failure(FormatLoaderMessage(MsgDirCreateFailed, name), securityError);
    if (CreateDirectoryA(name.c_str(), ntPlatform ? &attributes : nullptr)) return name;
    const DWORD code = GetLastError();
    // Another process took the name since it was tested: search again.
    if (code != ERROR_ALREADY_EXISTS)
      RaiseWin32Failure(FormatLoaderMessage(MsgDirCreateFailed, name), code);
  }
}

std::string MakeTempDirectory(const std::function<bool(const std::string&)>& exists) {
  return MakeTempDirectory(exists, IsNtPlatform(), Advapi32Function);
}

std::string MakeTempDirectory() { return MakeTempDirectory(IsExistingPath); }

}  // namespace vell
