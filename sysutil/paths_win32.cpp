#include <windows.h>

#include <vector>

#include "sysutil/paths.h"

namespace vell {

std::string ToFullPath(const std::string& path) {
  constexpr DWORD kBufferSize = 4096;
  std::vector<char> buffer(kBufferSize);
  char* filePart = nullptr;
  const DWORD n = GetFullPathNameA(path.c_str(), kBufferSize, buffer.data(), &filePart);
  if (n > 0 && n < kBufferSize) return std::string(buffer.data(), n);
  return path;
}

uint32_t QueryPathAttributes(const std::string& path) {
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
