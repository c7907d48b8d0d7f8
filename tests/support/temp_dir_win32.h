#pragma once
// A fresh directory under the Windows temporary directory for one test,
// removed with everything in it when the test ends.

#include <windows.h>

#include <string>

#include "base/handles_win32.h"
#include "base/temp_directory.h"

namespace vell::testing {

// Calls `visit(name, attributes)` for each entry of `dir` but "." and "..".
template <class Visit>
void ForEachEntry(const std::string& dir, Visit visit) {
  WIN32_FIND_DATAA data;
  const THandle find(FindFirstFileA((dir + "\\*").c_str(), &data), &FindClose);
  if (!find) return;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") visit(name, data.dwFileAttributes);
  } while (FindNextFileA(find.get(), &data));
}

class TScopedTempDir {
 public:
  TScopedTempDir() : Dir(MakeDirectory()) {}
  // Dir then removes the emptied directory.
  ~TScopedTempDir() { RemoveContents(Dir.path()); }

  const std::string& path() const { return Dir.path(); }
  std::string operator/(const std::string& name) const { return Dir.path() + "\\" + name; }

  // Deletes every file and directory below `dir`.
  static void RemoveContents(const std::string& dir) {
    ForEachEntry(dir, [&](const std::string& name, DWORD attributes) {
      const std::string full = dir + "\\" + name;
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        const TTempDirectory inner(full);
        RemoveContents(full);
      } else {
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    });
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
inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  const THandle file(
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD done = 0;
  return WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size();
}

}  // namespace vell::testing
