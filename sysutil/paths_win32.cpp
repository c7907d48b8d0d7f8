/*
 * Windows-only path queries. On NT, ToFullPath resolves through the wide API and converts back
 * with AnsiPathOf. The attribute queries strip trailing separators first, through
 * WithoutTrailingSeparators, before calling GetFileAttributesA.
 */
#include <windows.h>

#include <vector>

#include "base/platform_win32.h"
#include "sysutil/ansi_path_win32.h"
#include "sysutil/paths.h"

namespace vell {

std::string ToFullPath(const std::string& path) {
  constexpr DWORD kBufferSize = 4096;
  if (!IsNtPlatform()) {
    std::vector<char> buffer(kBufferSize);
    const DWORD n = GetFullPathNameA(path.c_str(), kBufferSize, buffer.data(), nullptr);
    // GetFullPathNameA returns the needed size when the buffer is too small. Only 0 < n < 4096
    // means the full path fit.
    return n > 0 && n < kBufferSize ? std::string(buffer.data(), n) : path;
  }
  // GetFullPathNameA would put the current directory in look-alike
  // characters where the code page lacks some of its own.
  std::vector<wchar_t> buffer(kBufferSize);
  const DWORD n = GetFullPathNameW(WideFromAnsi(path).c_str(), kBufferSize, buffer.data(), nullptr);
  if (n == 0 || n >= kBufferSize) return path;
  const std::string full = AnsiPathOf(std::wstring(buffer.data(), n));
  return full.empty() || full.size() >= kBufferSize ? path : full;
}

uint32_t QueryPathAttributes(const std::string& path) {
  // "C:\dir\\" and "C:\dir" both query "C:\dir", while "C:\" keeps its root separator.
  return GetFileAttributesA(WithoutTrailingSeparators(path).c_str());
}

bool IsExistingDirectory(const std::string& path) {
  const uint32_t attributes = QueryPathAttributes(path);
  return attributes != kInvalidFileAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsExistingPath(const std::string& path) {
  return QueryPathAttributes(path) != kInvalidFileAttributes;
}

}  // namespace vell
