/*
 * Tests the retry loop against a real file held open by a handle that does not share deletion,
 * recording the waits through the injected sleep to check their count and order.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/handles_win32.h"
#include "sysutil/delete_file.h"
#include "tests/support/temp_dir_win32.h"

namespace vell {
namespace {

using vell::testing::TScopedTempDir;
using vell::testing::WriteWholeFile;

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Opens the file the way a process that still runs it would: no sharing
// of deletion.
THandle HoldOpen(const std::string& path) {
  // Without FILE_SHARE_DELETE, DeleteFileA fails with a sharing violation for as long as this
  // handle stays open.
  return THandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
}

TEST(DeleteFileWithRetries, FileReleasedWhileRetrying) {
  TScopedTempDir dir;
  const std::string file = dir / "setup.tmp";
  ASSERT_TRUE(WriteWholeFile(file, "engine"));
  THandle handle = HoldOpen(file);
  ASSERT_TRUE(handle);
  ASSERT_FALSE(DeleteFileA(file.c_str()));
  ASSERT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));

  // Closes the handle from another thread after 400 ms, while the loop sleeps between attempts.
  std::thread releaser([&handle] {
    Sleep(400);
    handle.Close();
  });
  std::vector<uint32_t> waits;
  DeleteFileWithRetries(file, 13, 50, 250, [&](uint32_t ms) {
    waits.push_back(ms);
    Sleep(ms);
  });
  releaser.join();

  EXPECT_FALSE(FileExists(file));
  // Released after 400 ms: the attempt after 550 ms of waiting, give or
  // take a slow scheduler, and never all thirteen.
  ASSERT_GE(waits.size(), 3u);
  // The waits add up to 50, 300 and 550 ms, so after a release at 400 ms the fourth attempt, after
  // three waits, succeeds; fewer than twelve waits shows the loop stopped early.
  EXPECT_LT(waits.size(), 12u);
  EXPECT_EQ(waits[0], 50u);
  for (size_t i = 1; i < waits.size(); ++i) EXPECT_EQ(waits[i], 250u);
}

TEST(DeleteFileWithRetries, FileThatStaysOpenIsLeftAfterEveryAttempt) {
  TScopedTempDir dir;
  const std::string file = dir / "setup.tmp";
  ASSERT_TRUE(WriteWholeFile(file, "engine"));
  THandle handle = HoldOpen(file);
  ASSERT_TRUE(handle);
  std::vector<uint32_t> waits;
  DeleteFileWithRetries(file, 13, 50, 250, [&](uint32_t ms) { waits.push_back(ms); });
  handle.Close();
  EXPECT_TRUE(FileExists(file));
  // Thirteen attempts give twelve waits: the first is 50 ms and the other eleven are 250 ms.
  std::vector<uint32_t> expected(12, 250);
  expected[0] = 50;
  EXPECT_EQ(waits, expected);  // 2800 ms in all
}

TEST(DeleteFileWithRetries, MissingFileOrDirectoryTakesOneAttempt) {
  TScopedTempDir dir;
  const std::string present = dir / "present.tmp";
  ASSERT_TRUE(WriteWholeFile(present, "x"));
  const struct {
    std::string Path;
    int Attempts;
    bool Remains;
  } cases[] = {
      {dir / "gone.tmp", 13, false},           // ERROR_FILE_NOT_FOUND
      {dir / "gone\\setup.tmp", 13, false},    // ERROR_PATH_NOT_FOUND
      {present, 0, true},                      // nothing tried
      {present, 1, false},
  };
  // A missing file or folder ends at the first attempt, zero attempts touch nothing, and one
  // attempt deletes a free file; none of these cases sleeps.
  for (const auto& c : cases) {
    std::vector<uint32_t> waits;
    DeleteFileWithRetries(c.Path, c.Attempts, 50, 250, [&](uint32_t ms) { waits.push_back(ms); });
    EXPECT_TRUE(waits.empty()) << c.Path;
    EXPECT_EQ(FileExists(c.Path), c.Remains) << c.Path;
  }
}

}  // namespace
}  // namespace vell
