/*
 * Checks TTempDirectory on directories inside a scratch directory: that one RemoveDirectoryA
 * removes only an empty directory, that a move removes nothing, and that an assignment removes the
 * directory it replaces.
 */
#include "base/temp_directory.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/temp_dir_win32.h"

namespace vell {
namespace {

using testing::TScopedTempDir;
using testing::WriteWholeFile;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(TTempDirectory, RemovesAnEmptyDirectoryAndLeavesOneWithFiles) {
  // Holds the test directories under a scratch directory of their own.
  const TScopedTempDir scratch;
  const std::string empty = scratch / "empty", full = scratch / "full";
  ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(full.c_str(), nullptr));
  // The file keeps "full" from being empty, so the owner's removal does not remove it.
  ASSERT_TRUE(WriteWholeFile(full + "\\left.tmp", "x"));
  {
    // Both owners end here, and each makes its one removal attempt.
    const TTempDirectory emptyOwner(empty), fullOwner(full);
  }
  EXPECT_FALSE(Exists(empty));
  EXPECT_TRUE(Exists(full));
}

TEST(TTempDirectory, MovesAndRemovesWhatAnAssignmentReplaces) {
  const TScopedTempDir scratch;
  const std::string first = scratch / "first", second = scratch / "second";
  ASSERT_TRUE(CreateDirectoryA(first.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(second.c_str(), nullptr));
  TTempDirectory owner;
  // The owner held no directory, so this assignment removes nothing.
  owner = TTempDirectory(first);
  TTempDirectory moved(std::move(owner));
  // The moved-from owner holds no path and will remove nothing.
  EXPECT_EQ(owner.path(), "");
  EXPECT_EQ(moved.path(), first);
  EXPECT_TRUE(Exists(first)) << "a move removes nothing";
  // Assigning a new owner removes "first", the directory the owner held until now; "second" stays
  // until "moved" ends.
  moved = TTempDirectory(second);
  EXPECT_FALSE(Exists(first));
  EXPECT_TRUE(Exists(second));
}

}  // namespace
}  // namespace vell
