/*
 * Tests TFile on real files: open errors, reads at and past the end, and sizing by seek and
 * truncate. It also covers positions whose low half is all ones and the fallback text of
 * RaiseFileError.
 */
#include "container/file_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/temp_dir_win32.h"

namespace vell {
namespace {

using testing::TScopedTempDir;
using testing::WriteWholeFile;

// Returns 0 when nothing is raised, which matches none of the expected error codes.
uint32_t ErrorCodeOf(void (*action)(const std::string&), const std::string& path) {
  try {
    action(path);
  } catch (const EFileError& e) {
    return e.ErrorCode;
  }
  return 0;
}

TEST(TFile, OpeningAMissingFileRaisesCode2) {
  TScopedTempDir dir;
  // Codes 2 and 3 are the system's file-not-found and path-not-found errors.
  EXPECT_EQ(ErrorCodeOf([](const std::string& p) { TFile f(p, dpOpenExisting, amRead, smRead); },
                        dir / "missing.bin"),
            2u);
  EXPECT_EQ(ErrorCodeOf([](const std::string& p) { TFile f(p, dpCreateAlways, amWrite, smNone); },
                        dir / "no-such-dir\\file.bin"),
            3u);
}

TEST(TFile, ReadsAtAndNearTheEnd) {
  TScopedTempDir dir;
  const std::string path = dir / "data.bin";
  ASSERT_TRUE(WriteWholeFile(path, std::string(100, 'x')));
  TFile file(path, dpOpenExisting, amRead, smRead);
  char buffer[64];

  // Position 90 of 100 bytes leaves 10 available, so ReadExact of 64 consumes those 10 and then
  // raises 38.
  file.SeekTo32(90);
  try {
    file.ReadExact(buffer, 64);
    FAIL() << "short ReadExact must raise";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode, 38u);
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  EXPECT_EQ(file.QueryPosition(), 100u) << "the 10 available bytes were consumed";
  EXPECT_EQ(file.Read(buffer, 64), 0u) << "a read at the end returns 0";

  // Seeking past the end is allowed and changes neither the size nor the result of a read, which
  // is 0.
  file.SeekTo32(5000);
  EXPECT_EQ(file.QueryPosition(), 5000u);
  EXPECT_EQ(file.QuerySize(), 100u);
  EXPECT_EQ(file.Read(buffer, 1), 0u);
}

TEST(TFile, SizingAndWriting) {
  TScopedTempDir dir;
  const std::string path = dir / "new.bin";
  {
    TFile file(path, dpCreateAlways, amWrite, smNone);
    // Seeking and then truncating grows the new file to 12345 bytes before anything is written.
    // The write at 0 then fills only the first 3.
    file.SeekTo32(12345);
    file.TruncateAtPosition();
    EXPECT_EQ(file.QuerySize(), 12345u);
    file.SeekTo32(0);
    file.Write("abc", 3);
    EXPECT_EQ(file.QueryPosition(), 3u);
  }
  TFile file(path, dpOpenExisting, amRead, smRead);
  EXPECT_EQ(file.QuerySize(), 12345u);
  char buffer[3];
  file.ReadExact(buffer, 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  try {
    file.Write("x", 1);
    FAIL() << "writing a read-only handle must raise";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode, uint32_t(ERROR_ACCESS_DENIED));
  }
}

TEST(TFile, LowHalfAllOnesIsAValueNotAnError) {
  TScopedTempDir dir;
  const std::string path = dir / "sparse.bin";
  TFile file(path, dpCreateAlways, amReadWrite, smNone);
  // SetFilePointer also returns a low half of 0xFFFFFFFF on failure. With the last error cleared,
  // it comes back as a position.
  file.SeekTo(0xFFFFFFFFull);
  EXPECT_EQ(file.QueryPosition(), 0xFFFFFFFFull);
  // 8 GiB minus one byte: a sparse file, so no disk space is used.
  file.SeekTo(0x1FFFFFFFFull);
  file.TruncateAtPosition();
  EXPECT_EQ(file.QuerySize(), 0x1FFFFFFFFull);
}

TEST(RaiseFileError, ACodeWithoutSystemTextIsNamed) {
  try {
    TCustomFile::RaiseFileError(0x4C783AFB);
  } catch (const EFileError& e) {
    EXPECT_STREQ(e.what(), "File I/O error 1282947835");
    EXPECT_EQ(e.ErrorCode, 0x4C783AFBu);
  }
}

}  // namespace
}  // namespace vell
