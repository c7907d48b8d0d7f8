#pragma once
// A fresh directory under the Windows temporary directory for one test,
// removed with everything in it when the test ends.

#include <windows.h>

#include <string>

namespace vell::testing {

// A path in the ANSI code page, in UTF-16, as the ANSI functions read it.
inline std::wstring WidePath(const std::string& path) {
  std::wstring wide(path.size(), L'\0');
  wide.resize(size_t(MultiByteToWideChar(CP_ACP, 0, path.data(), int(path.size()), wide.data(), int(wide.size()))));
  return wide;
}

class TScopedTempDir {
 public:
  TScopedTempDir() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    static unsigned counter = 0;
    for (;;) {
      Path = std::string(base) + "vell-test-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(++counter);
      if (CreateDirectoryA(Path.c_str(), nullptr)) break;
    }
  }
  ~TScopedTempDir() { RemoveTree(Path); }
  TScopedTempDir(const TScopedTempDir&) = delete;
  TScopedTempDir& operator=(const TScopedTempDir&) = delete;

  const std::string& path() const { return Path; }
  std::string operator/(const std::string& name) const { return Path + "\\" + name; }
  std::wstring operator/(const std::wstring& name) const { return WidePath(Path) + L"\\" + name; }

  // Wide, so that names the ANSI code page lacks go too.
  static void RemoveTree(const std::string& dir) { RemoveTree(WidePath(dir)); }
  static void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring full = dir + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(full.c_str());
        }
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
  }

 private:
  std::string Path;
};

// Writes `bytes` to `path`, replacing any file there.
inline bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  const BOOL ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
  CloseHandle(h);
  return ok && done == bytes.size();
}

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  return WriteWholeFile(WidePath(path), bytes);
}

}  // namespace vell::testing
