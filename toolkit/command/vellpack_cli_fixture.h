#pragma once
// The command line's tests: vellpack run in-process on inputs in a folder
// of their own, on the host and under Wine alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/command/utf8_path.h"
#include "toolkit/command/vellpack_cli.h"
#include "toolkit/pe/pe_image_fixture.h"

namespace vell {

namespace fs = std::filesystem;

// The end of a message about a file that is not there: the system's own
// words, which only the host's tests know for sure.
#ifdef _WIN32
inline const std::string kNoSuchFile = ": ";
#else
inline const std::string kNoSuchFile = ": No such file or directory";
#endif

inline std::string LanguageFile(const char* name) { return std::string(VELL_LANGUAGES_DIR) + "/" + name; }

struct TRun {
  int Status;
  std::string Out;
  std::string Err;
};

inline TRun Vellpack(std::vector<std::string> args, const std::string& shareDir = "") {
  std::ostringstream out, err;
  const int status = RunVellpack(args, out, err, shareDir);
  return {status, out.str(), err.str()};
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class VellpackCli : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("vellpack-test-" + std::to_string(std::random_device()()));
    ASSERT_TRUE(fs::create_directory(Dir));
    Write("loader.exe", TPeImageFixture().Make());
    Write("engine.exe", TPeImageFixture().Make() + std::string(5000, '\xE8'));
    Write("data.bin", "file data");
    for (const char* name : {"en.txt", "de.txt"}) Write(name, ReadFile(PathFromUtf8(LanguageFile(name))));
  }
  void TearDown() override { fs::remove_all(Dir); }

  // A UTF-8 name in the test's folder, as vellpack takes it.
  std::string Path(const std::string& name) const { return Utf8FromPath(Dir / PathFromUtf8(name)); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Dir / PathFromUtf8(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const { return ReadFile(Dir / PathFromUtf8(name)); }
  std::vector<std::string> BuildArgs(const std::string& output = "setup.exe") const {
    return {"build",      "--loader",         Path("loader.exe"), "--engine",    Path("engine.exe"),
            "--title",    "Demo 1.0",         "--language",       Path("en.txt"), "--language",
            Path("de.txt"), "--file-data",    Path("data.bin"),   "-o",          Path(output)};
  }
  // BuildArgs with each option's first value replaced, or the option added.
  std::vector<std::string> With(const std::vector<std::pair<std::string, std::string>>& changes) const {
    std::vector<std::string> args = BuildArgs();
    for (const auto& [option, value] : changes) {
      auto at = std::find(args.begin(), args.end(), option);
      if (at != args.end()) *(at + 1) = value;
      else args.insert(args.end(), {option, value});
    }
    return args;
  }

  // Every entry of the folder: its kind, size and time of change, and the
  // bytes of the small files. Equal snapshots mean that a run wrote
  // nothing: no output, no temporary file, no input changed.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(Dir)) {
      const fs::file_status status = e.symlink_status();
      std::string state = std::to_string(int(status.type()));
      if (fs::is_regular_file(status)) {
        const uintmax_t size = e.file_size();
        state += " " + std::to_string(size) + " " +
                 std::to_string(e.last_write_time().time_since_epoch().count());
        if (size < (1 << 20)) state += " " + ReadFile(e.path());
      }
      entries[Utf8FromPath(e.path().filename())] = state;
    }
    return entries;
  }

  struct TRefusal {
    std::vector<std::string> args;
    int status;
    std::string message;  // found in stderr
  };
  // Each run is refused with its message and writes nothing.
  void ExpectRefused(const std::vector<TRefusal>& cases) const {
    for (const TRefusal& c : cases) {
      SCOPED_TRACE(c.message);
      const auto before = Snapshot();
      const TRun r = Vellpack(c.args);
      EXPECT_EQ(r.Status, c.status);
      EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(Snapshot(), before);
    }
  }

  fs::path Dir;
};

}  // namespace vell
