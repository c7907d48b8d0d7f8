#pragma once
// A fresh directory under the Windows temporary directory for one test,
// removed with everything in it when the test ends.

#include <windows.h>

#include <string>

#include "base/handles_win32.h"
#include "base/temp_directory.h"

namespace vell::testing {

// A path in the ANSI code page, in UTF-16, as the ANSI functions read it.
inline std::wstring WidePath(const std::string& path) {
  std::wstring wide(path.size(), L'\0');
  wide.resize(size_t(MultiByteToWideChar(CP_ACP, 0, path.data(), int(path.size()), wide.data(), int(wide.size()))));
  return wide;
}

// Calls `visit(name, attributes)` for each entry of `dir` but "." and "..".
// Wide, so that names the ANSI code page lacks are seen too.
template <class Visit>
void ForEachEntry(const std::wstring& dir, Visit visit) {
  WIN32_FIND_DATAW data;
  const THandle find(FindFirstFileW((dir + L"\\*").c_str(), &data), &FindClose);
  if (!find) return;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") visit(name, data.dwFileAttributes);
  } while (FindNextFileW(find.get(), &data));
}

class TScopedTempDir {
 public:
  TScopedTempDir() : Dir(MakeDirectory()) {}
  // Dir then removes the emptied directory.
  ~TScopedTempDir() { RemoveContents(WidePath(Dir.path())); }

  const std::string& path() const { return Dir.path(); }
  std::string operator/(const std::string& name) const { return Dir.path() + "\\" + name; }
  std::wstring operator/(const std::wstring& name) const { return WidePath(Dir.path()) + L"\\" + name; }

  // Deletes every file and directory below `dir`.
  static void RemoveContents(const std::wstring& dir) {
    ForEachEntry(dir, [&](const std::wstring& name, DWORD attributes) {
      const std::wstring full = dir + L"\\" + name;
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveContents(full);
        RemoveDirectoryW(full.c_str());
      } else {
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    });
  }
  static void RemoveTree(const std::string& dir) {
    const std::wstring wide = WidePath(dir);
    RemoveContents(wide);
    RemoveDirectoryW(wide.c_str());
  }

 private:
  static TTempDirectory MakeDirectory() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    static unsigned counter = 0;
    for (;;) {
      std::string path = std::string(base) + "vell-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                         std::to_string(++counter);
      if (CreateDirectoryA(path.c_str(), nullptr)) return TTempDirectory(std::move(path));
    }
  }

  const TTempDirectory Dir;
};

// Writes `bytes` to `path`, replacing any file there.
inline bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  const THandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD done = 0;
  return WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size();
}

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  return WriteWholeFile(WidePath(path), bytes);
}

}  // namespace vell::testing
