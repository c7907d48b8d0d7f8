#include "toolkit/command/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "toolkit/command/command_output.h"
#include "toolkit/command/utf8_path.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

namespace fs = std::filesystem;

// The same on the host and under Wine, where every name goes through the
// wide API: a name the ANSI code page cannot hold must arrive whole.
class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("vell-file-io-" + std::to_string(std::random_device()()));
    ASSERT_TRUE(fs::create_directory(Dir));
  }
  void TearDown() override { fs::remove_all(Dir); }

  // A UTF-8 name in the test's folder.
  std::string Path(const std::string& name) const { return Utf8FromPath(Dir / PathFromUtf8(name)); }
  // What the folder `sub` holds, by UTF-8 name.
  std::vector<std::string> Names(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(PathFromUtf8(Path(sub)))) names.push_back(Utf8FromPath(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
  static void Replace(const std::string& path, const std::string& bytes, bool commit = true) {
    TOutputFile output(path, "setup", {});
    output.Append(bytes);
    if (commit) output.Commit(true);
  }
  // The EBuildError text of `f`, or "" when it raises none.
  template <typename F>
  static std::string Refusal(F f) {
    try {
      f();
    } catch (const EBuildError& e) {
      return e.what();
    }
    return "";
  }

  fs::path Dir;
};

TEST_F(FileIo, WritesAndReadsUnicodeNames) {
  const std::string folder = "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC";  // Ελληνικά
  const std::string file = "\xD1\x83\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBA\xD0\xB0.exe";  // установка.exe
  ASSERT_TRUE(fs::create_directory(PathFromUtf8(Path(folder))));
  const std::string path = Path(folder + "/" + file);
  Replace(path, "first");
  Replace(path, std::string("second\0with a NUL", 17));
  TInputFile input(path, "file");
  EXPECT_EQ(input.ReadAll(100, "is too large"), std::string("second\0with a NUL", 17));
  EXPECT_EQ(Names(folder), std::vector<std::string>{file}) << "the name as given, and no temporary file left";
}

// An output given up before it is committed leaves the old file as it was
// and no temporary file.
TEST_F(FileIo, AnUncommittedOutputLeavesNothing) {
  Replace(Path("setup.exe"), "old");
  Replace(Path("setup.exe"), std::string(3 << 20, 'x'), false);
  Replace(Path("new.exe"), "never", false);
  EXPECT_EQ(Names(), std::vector<std::string>{"setup.exe"});
  TInputFile input(Path("setup.exe"), "setup");
  EXPECT_EQ(input.ReadAll(100, "is too large"), "old");
}

// An input is read as it was when opened: one that grows or shrinks while
// vellpack reads it is an error, never other data.
TEST_F(FileIo, InputsChangedWhileReadAreRefused) {
  const fs::path data = Dir / "data.bin";
  std::ofstream(data, std::ios::binary) << "0123456789";
  TInputFile grown(Path("data.bin"), "file data");
  std::ofstream(data, std::ios::binary | std::ios::app) << "more";
  EXPECT_EQ(Refusal([&] { grown.ReadAll(100, "is too large"); }),
            "cannot read the file data " + Path("data.bin") + ": it grew while vellpack read it");

  TInputFile shrunk(Path("data.bin"), "file data");
  fs::resize_file(data, 5);
  char buffer[14];
  EXPECT_EQ(Refusal([&] { shrunk.ReadAt(0, buffer, sizeof buffer); }),
            "cannot read the file data " + Path("data.bin") +
                ": it ends after 5 of its 14 bytes (it changed while vellpack read it)");
  // The inspector's reader keeps the fault, to tell it from a damaged setup.
  TInputFileReader reader(shrunk);
  EXPECT_THROW(reader.Read(buffer, sizeof buffer), EFileError);
  EXPECT_NE(reader.Failure().find("it ends after 5 of its 14 bytes"), std::string::npos) << reader.Failure();
}

// The inspector's reader counts each byte of the file once, however often
// the reader comes back to it.
TEST_F(FileIo, ReaderCountsTheBytesOfTheFile) {
  std::ofstream(Dir / "setup.bin", std::ios::binary) << std::string(300 * 1024, 'x');
  const struct {
    std::vector<std::pair<uint64_t, uint32_t>> reads;  // position, count
    uint64_t counted;
  } cases[] = {
      {{{0, 10}}, 64 * 1024},                          // a buffer's worth
      {{{0, 10}, {0, 10}, {100, 10}}, 64 * 1024},      // the same buffer again
      {{{0, 10}, {200 * 1024, 10}, {0, 10}}, 128 * 1024},  // refilled, counted once
      {{{0, 100 * 1024}}, 100 * 1024},                 // past the buffer, read directly
      {{{10, 100 * 1024}, {0, 10}}, 100 * 1024 + 10},  // touching ranges
      {{{290 * 1024, 100}}, 10 * 1024},                // the end of the file
  };
  for (const auto& c : cases) {
    TInputFile file(Path("setup.bin"), "setup");
    TInputFileReader reader(file);
    std::string buffer(100 * 1024, '\0');
    for (const auto& [position, count] : c.reads) {
      reader.SeekTo(position);
      reader.Read(&buffer[0], count);
    }
    EXPECT_EQ(reader.BytesRead(), c.counted) << c.reads.size();
  }
}

// A rename is tried again while another process holds the file, for a
// bounded time, and not at all after another failure.
TEST(RetryWhileHeld, WaitsABoundedTimeForAHeldFile) {
  const struct {
    std::vector<TAttemptResult> results;  // of the attempts, the last repeated
    TAttemptResult result;
    unsigned slept;
  } cases[] = {
      {{arDone}, arDone, 0},
      {{arFailed}, arFailed, 0},
      {{arHeld, arHeld, arDone}, arDone, 10 + 20},
      {{arHeld, arFailed}, arFailed, 10},
      {{arHeld}, arHeld, kHeldFileWaitMs},
  };
  for (const auto& c : cases) {
    size_t attempts = 0;
    unsigned slept = 0, longest = 0;
    const TAttemptResult result = RetryWhileHeld(
        [&] { return c.results[std::min(attempts++, c.results.size() - 1)]; },
        [&](unsigned ms) {
          slept += ms;
          longest = std::max(longest, ms);
        });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(slept, c.slept);
    EXPECT_LE(longest, 500u);
  }
}

}  // namespace
}  // namespace vell
