#pragma once
// A directory made for a while, removed when its owner ends.

#include <string>
#include <utility>

namespace vell {

#ifdef _WIN32
// Owns a directory by its path; moves but never copies. The removal is one
// RemoveDirectoryA, not looked at: a directory that still holds files stays
// behind.
class TTempDirectory {
 public:
  TTempDirectory() = default;
  explicit TTempDirectory(std::string path) : Path(std::move(path)) {}
  TTempDirectory(TTempDirectory&& other) noexcept : Path(std::move(other.Path)) { other.Path.clear(); }
  TTempDirectory& operator=(TTempDirectory&& other) noexcept;
  ~TTempDirectory() { Remove(); }

  // Without a trailing separator; empty when it owns none.
  const std::string& path() const { return Path; }

 private:
  void Remove();

  std::string Path;
};
#endif

}  // namespace vell
