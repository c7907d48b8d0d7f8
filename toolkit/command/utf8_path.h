#pragma once
// std::filesystem paths from and to the toolkit's UTF-8. On Windows a path
// made from a plain std::string is read in the ANSI code page (by this
// run-time even byte by byte), so a name outside it would be lost; these
// say UTF-8 on every system.

#include <filesystem>
#include <string>

namespace vell {

inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
#if defined(__cpp_char8_t)
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return std::filesystem::u8path(utf8);
#endif
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const auto utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace vell
