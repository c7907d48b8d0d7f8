/*
 * Removes the owned directory when the owner ends or is assigned another.
 */
#include "base/temp_directory.h"

#include <windows.h>

namespace vell {

TTempDirectory& TTempDirectory::operator=(TTempDirectory&& other) noexcept {
  if (this != &other) {
    // The directory held so far is removed before the other's path is taken.
    Remove();
    Path = std::move(other.Path);
    // Cleared, so the moved-from owner removes nothing when it ends.
    other.Path.clear();
  }
  return *this;
}

void TTempDirectory::Remove() {
  if (!Path.empty()) RemoveDirectoryA(Path.c_str());
  Path.clear();
}

}  // namespace vell
