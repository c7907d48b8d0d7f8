/*
 * Tests ExtractEngine against real files in a scoped temporary directory, with the source in
 * memory or cut short. SetUp gives the messages known texts, so ExpectedWin32Failure can build the
 * expected failure from the same format, and TearDown empties them again. The tests check the
 * written bytes and that failures leave an empty destination. They also check that file errors are
 * converted while a failing source seek is not, and that no handle stays open.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>

#include "base/loader_messages.h"
#include "base/system_error.h"
#include "container/call_addresses.h"
#include "container/crc32.h"
#include "container/engine_extraction.h"
#include "container/file_win32.h"
#include "container/memory_file.h"
#include "tests/support/block_fixtures.h"
#include "tests/support/shrunk_file.h"
#include "tests/support/temp_dir_win32.h"

namespace vell {
namespace {

using testdata::TShrunkFile;

using testing::TScopedTempDir;
using testing::WriteWholeFile;

struct Fixture {
  TLoaderOffsetTable table{};
  std::string engine;
  std::string container;
};

Fixture MakeFixture(size_t engineSize) {
  Fixture f;
  std::mt19937 random(3);
  // About one byte in 16 is forced to 0xE8 and the rest are random.
  for (size_t i = 0; i < engineSize; ++i) f.engine += char(random() % 16 == 0 ? 0xE8 : random() % 256);
  std::string stored = f.engine;
  // Stored form: converted in the encoding direction, then placed as a compressed block after 1000
  // filler bytes. The CRC covers the plain engine.
  ConvertCallAddresses(reinterpret_cast<uint8_t*>(stored.data()), int32_t(stored.size()), true, 0);
  f.container.assign(1000, 'x');
  f.table.EngineBlockOffset = uint32_t(f.container.size());
  f.table.EngineSize = uint32_t(engineSize);
  f.table.EngineCRC32 = Crc32Of(f.engine.data(), f.engine.size());
  f.container += testdata::CompressedBlock(stored);
  return f;
}

std::string ReadWholeFile(const std::string& path) {
  TFile file(path, dpOpenExisting, amRead, smRead);
  std::string bytes(size_t(file.QuerySize()), '\0');
  file.ReadExact(bytes.data(), uint32_t(bytes.size()));
  return bytes;
}

std::string ExpectedWin32Failure(const std::string& failureText, uint32_t code) {
  // Fills %1, %2 and %3 of the format set in SetUp with the failure text, the code as a signed
  // number and the system's text for that code.
  return SubstituteArgs(LoaderMessages[MsgWin32ErrorFormat],
                        {failureText, std::to_string(int32_t(code)), SystemErrorText(code)});
}

class ExtractEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoaderMessages[MsgWin32ErrorFormat] = "%1.\r\n\r\nError %2: %3";
    LoaderMessages[MsgTempFileCreateFailed] = "Unable to create a temporary file. Setup aborted";
    LoaderMessages[MsgDataCorrupt] = "message 149";
  }
  void TearDown() override { LoaderMessages = {}; }

  std::string ExtractFailure(TCustomFile& source, const TLoaderOffsetTable& table, const std::string& dest) {
    try {
      ExtractEngine(source, table, dest);
    } catch (const Exception& e) {
      return e.what();
    }
    return "ok";
  }

  TScopedTempDir dir;
};

TEST_F(ExtractEngineTest, WritesExactlyTheEngineOverALongerFile) {
  const Fixture f = MakeFixture(50000);
  const std::string dest = dir / "setup.tmp";
  // A longer existing file shows that creating, sizing and writing leave exactly the engine, with
  // no old bytes after it.
  ASSERT_TRUE(WriteWholeFile(dest, std::string(80000, 'o')));
  TMemoryFile source(f.container);
  ExtractEngine(source, f.table, dest);
  EXPECT_EQ(ReadWholeFile(dest), f.engine);
  EXPECT_EQ(source.QueryPosition(), f.container.size()) << "the source is left after the block";
  // The handle is closed: the file can be opened exclusively.
  TFile exclusive(dest, dpOpenExisting, amReadWrite, smNone);
}

TEST_F(ExtractEngineTest, ACrcMismatchLeavesAnEmptyFileAndWritesNothing) {
  Fixture f = MakeFixture(20000);
  f.table.EngineCRC32 ^= 0x80000000u;
  const std::string dest = dir / "setup.tmp";
  TMemoryFile source(f.container);
  // "message 149" is the corruption text set in SetUp, and the destination exists but stays at
  // length 0.
  EXPECT_EQ(ExtractFailure(source, f.table, dest), "message 149");
  EXPECT_EQ(ReadWholeFile(dest), "");
  EXPECT_TRUE(DeleteFileA(dest.c_str())) << "no handle is left open";
}

TEST_F(ExtractEngineTest, FileErrorsBecomeMessage97WithTheirCode) {
  const Fixture f = MakeFixture(20000);

  TMemoryFile source(f.container);
  // The missing directory makes the TFile constructor fail inside ExtractEngine's try, so its code
  // is converted.
  EXPECT_EQ(ExtractFailure(source, f.table, dir / "gone\\setup.tmp"),
            ExpectedWin32Failure(LoaderMessages[MsgTempFileCreateFailed], ERROR_PATH_NOT_FOUND));

  // Held open without sharing by someone else.
  const std::string busy = dir / "busy.tmp";
  // Held open without sharing, so ExtractEngine's own open fails with a sharing violation.
  TFile holder(busy, dpCreateAlways, amWrite, smNone);
  source.SeekTo32(0);
  EXPECT_EQ(ExtractFailure(source, f.table, busy),
            ExpectedWin32Failure(LoaderMessages[MsgTempFileCreateFailed], ERROR_SHARING_VIOLATION));
}

TEST_F(ExtractEngineTest, AChunkCutShortIsAFileError) {
  const Fixture f = MakeFixture(30000);
  // Only 3000 bytes of the block exist. The short read's code 38 is converted like any other file
  // error, and the created file stays empty.
  TShrunkFile source(f.container.substr(0, f.table.EngineBlockOffset + 3000));
  const std::string dest = dir / "setup.tmp";
  EXPECT_EQ(ExtractFailure(source, f.table, dest),
            ExpectedWin32Failure(LoaderMessages[MsgTempFileCreateFailed], kErrorHandleEof));
  EXPECT_EQ(ReadWholeFile(dest), "");
}

TEST_F(ExtractEngineTest, ASeekFailureOnTheSourceIsNotConverted) {
  struct TUnseekable : TMemoryFile {
    // SeekTo32 calls this override, and ExtractEngine seeks before its try and before creating the
    // destination. The error therefore passes through unconverted.
    void SeekTo(uint64_t) override { RaiseFileError(ERROR_NEGATIVE_SEEK); }
  } source;
  try {
    ExtractEngine(source, MakeFixture(1000).table, dir / "setup.tmp");
    FAIL() << "the seek must fail";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode, uint32_t(ERROR_NEGATIVE_SEEK));
  }
  EXPECT_EQ(GetFileAttributesA((dir / "setup.tmp").c_str()), INVALID_FILE_ATTRIBUTES)
      << "nothing is created before the seek succeeded";
}

}  // namespace
}  // namespace vell
