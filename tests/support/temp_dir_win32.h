#pragma once
// A fresh directory under the Windows temporary directory for one test,
// removed with everything in it when the test ends.

#include <windows.h>

#include <string>

namespace vell::testing {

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

  static void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        const std::string full = dir + "\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(find, &data));
      FindClose(find);
    }
    RemoveDirectoryA(dir.c_str());
  }

 private:
  std::string Path;
};

// Writes `bytes` to `path`, replacing any file there.
inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  const BOOL ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
  CloseHandle(h);
  return ok && done == bytes.size();
}

}  // namespace vell::testing
