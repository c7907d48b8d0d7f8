#include "toolkit/command/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "toolkit/command/utf8_path.h"
#include "toolkit/pe/build_error.h"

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
  std::string Path(const std::string& name) const { return Utf8FromPath(Dir) + "/" + name; }
  // What the folder `sub` holds, by UTF-8 name.
  std::vector<std::string> Names(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(PathFromUtf8(Path(sub)))) names.push_back(Utf8FromPath(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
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
  WriteFileReplacing(path, "first");
  WriteFileReplacing(path, std::string("second\0with a NUL", 17));
  EXPECT_EQ(ReadInputFile(path, "file"), std::string("second\0with a NUL", 17));
  EXPECT_EQ(Names(folder), std::vector<std::string>{file}) << "the name as given, and no temporary file left";
}

TEST_F(FileIo, RefusesWhatCannotBeRead) {
  ASSERT_TRUE(fs::create_directory(Dir / "folder"));
  for (const char* name : {"missing.bin", "folder"}) {
    SCOPED_TRACE(name);
    const std::string message = Refusal([&] { ReadInputFile(Path(name), "file data"); });
    EXPECT_EQ(message.find("cannot read the file data " + Path(name) + ": "), 0u) << message;
  }
}

// The output must be a file that can be replaced whole; an input it would
// replace is refused under any of its names. Nothing is written then.
TEST_F(FileIo, RefusesAnOutputThatCannotBeReplaced) {
  WriteFileReplacing(Path("engine.exe"), "engine");
  fs::create_hard_link(PathFromUtf8(Path("engine.exe")), PathFromUtf8(Path("link.exe")));
  ASSERT_TRUE(fs::create_directory(Dir / "folder"));
  const struct {
    std::string output;
    std::vector<std::string> inputs;
    std::string message;
  } cases[] = {
      {Path("engine.exe"), {Path("engine.exe")}, "is the same file as the input " + Path("engine.exe")},
      {Path("link.exe"), {Path("x.txt"), Path("engine.exe")}, "is the same file as the input " + Path("engine.exe")},
      {Path("folder/../engine.exe"), {Path("engine.exe")}, "is the same file as the input"},
      {Path("folder"), {}, "the output " + Path("folder") + " exists and is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string message = Refusal([&] { WriteFileReplacing(c.output, "setup", c.inputs); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  EXPECT_EQ(ReadInputFile(Path("engine.exe"), "engine"), "engine");
  EXPECT_EQ(Names(), (std::vector<std::string>{"engine.exe", "folder", "link.exe"}));
  EXPECT_TRUE(fs::is_empty(Dir / "folder"));

  // A folder that is not there: nothing is made.
  EXPECT_NE(Refusal([&] { WriteFileReplacing(Path("none/setup.exe"), "setup"); }), "");
  EXPECT_EQ(Names().size(), 3u);
}

}  // namespace
}  // namespace vell
