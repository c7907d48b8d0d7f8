#include "toolkit/command/vellpack_cli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "toolkit/pe/pe_image_fixture.h"
#include "toolkit/writers/setup_builder.h"

namespace vell {
namespace {

namespace fs = std::filesystem;

std::string LanguageFile(const char* name) { return std::string(VELL_LANGUAGES_DIR) + "/" + name; }

struct TRun {
  int Status;
  std::string Out;
  std::string Err;
};

TRun Vellpack(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunVellpack(args, out, err);
  return {status, out.str(), err.str()};
}

class VellpackCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vellpack-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    Dir = pattern;
    Write("loader.exe", TPeImageFixture().Make());
    Write("engine.exe", TPeImageFixture().Make() + std::string(5000, '\xE8'));
    Write("data.bin", "file data");
  }
  void TearDown() override { fs::remove_all(Dir); }

  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> BuildArgs(const std::string& output = "setup.exe") const {
    return {"build",      "--loader",   Path("loader.exe"),      "--engine",   Path("engine.exe"),
            "--title",    "Demo 1.0",   "--language",            LanguageFile("en.txt"),
            "--language", LanguageFile("de.txt"), "--file-data", Path("data.bin"), "-o", Path(output)};
  }

  fs::path Dir;
};

TEST_F(VellpackCli, BuildsWhatInspectAccepts) {
  std::vector<std::string> args = BuildArgs();
  for (const char* extra : {"--startup-prompt=off", "--lang-detect", "locale"}) args.push_back(extra);
  const TRun build = Vellpack(args);
  ASSERT_EQ(build.Status, kExitOk) << build.Err;
  EXPECT_NE(build.Out.find("wrote " + Path("setup.exe")), std::string::npos) << build.Out;

  const TRun inspect = Vellpack({"inspect", Path("setup.exe")});
  EXPECT_EQ(inspect.Status, kExitOk) << inspect.Out;
  for (const char* expected : {"InstallTitle       \"Demo 1.0\"", "LanguageCount      2",
                               "LangDetectMode     1 (user locale)", "StartupOptions     0x01 (no startup prompt)",
                               "LangName \"en\", LangId 0x0409, CodePage 0",
                               "LangName \"de\", LangId 0x0407, CodePage 1252", "pass  messages \"de\"",
                               "pass  engine CRC", "the loader accepts this file"})
    EXPECT_NE(inspect.Out.find(expected), std::string::npos) << expected << "\n" << inspect.Out;
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Dir), {}).size(), 4u) << "no temporary file is left";
}

// An installed vellpack takes the loader and the languages of its own
// installation unless told otherwise.
TEST_F(VellpackCli, BuildsFromItsInstallation) {
  const fs::path share = Dir / "share";
  fs::create_directories(share / "languages");
  fs::copy_file(Path("loader.exe"), share / "loader.exe");
  for (const char* name : {"en.txt", "de.txt"}) fs::copy_file(LanguageFile(name), share / "languages" / name);
  const std::string shareDir = share.string();
  auto build = [&](std::vector<std::string> languages, const std::string& shareDir, const char* output) {
    std::vector<std::string> args = {"build", "--engine", Path("engine.exe"), "--title", "Demo 1.0",
                                     "--file-data", Path("data.bin"), "-o", Path(output)};
    for (const std::string& l : languages) args.insert(args.end(), {"--language", l});
    std::ostringstream out, err;
    const int status = RunVellpack(args, out, err, shareDir);
    return TRun{status, out.str(), err.str()};
  };

  // A name is a shipped language; a value with a slash or ending in .txt is a file.
  const TRun installed = build({"en", LanguageFile("de.txt")}, shareDir, "installed.exe");
  ASSERT_EQ(installed.Status, kExitOk) << installed.Err;
  ASSERT_EQ(Vellpack(BuildArgs("explicit.exe")).Status, kExitOk);
  EXPECT_TRUE(Read("installed.exe") == Read("explicit.exe"));
  // Not a shipped name, but a file in the current directory (there is none).
  const TRun relative = build({"de.txt", "en"}, shareDir, "relative.exe");
  EXPECT_EQ(relative.Status, kExitFailure);
  EXPECT_NE(relative.Err.find("cannot read the language file de.txt: "), std::string::npos) << relative.Err;

  const struct {
    std::vector<std::string> languages;
    std::string shareDir;
    int status;
    const char* message;
  } cases[] = {
      {{"fr"}, shareDir, kExitFailure, "no language \"fr\" is installed (there are de, en)"},
      {{"en"}, "", kExitFailure, "no language \"en\" is installed (none are)"},
      {{LanguageFile("en.txt")}, "", kExitUsage, "--loader is required"},
  };
  for (const auto& c : cases) {
    const TRun r = build(c.languages, c.shareDir, "refused.exe");
    EXPECT_EQ(r.Status, c.status);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
  }
  EXPECT_FALSE(fs::exists(Path("refused.exe")));
}

TEST_F(VellpackCli, SameInputsSameBytes) {
  ASSERT_EQ(Vellpack(BuildArgs("one.exe")).Status, kExitOk);
  ASSERT_EQ(Vellpack(BuildArgs("two.exe")).Status, kExitOk);
  EXPECT_EQ(Read("one.exe"), Read("two.exe"));
}

TEST_F(VellpackCli, InspectReportsRejection) {
  ASSERT_EQ(Vellpack(BuildArgs()).Status, kExitOk);
  std::string bytes = Read("setup.exe");
  bytes.pop_back();
  Write("short.exe", bytes);
  const TRun r = Vellpack({"inspect", Path("short.exe")});
  EXPECT_EQ(r.Status, kExitFailure);
  EXPECT_NE(r.Out.find("FAIL  file size (offset " + std::to_string(bytes.size()) + ")"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("rejects this file: file size fails"), std::string::npos) << r.Out;

  EXPECT_EQ(Vellpack({"inspect", Path("missing.exe")}).Status, kExitFailure);

  // The JSON report keeps the exit status.
  for (const char* name : {"setup.exe", "short.exe"}) {
    const TRun json = Vellpack({"inspect", "--json", Path(name)});
    const bool accepted = std::string(name) == "setup.exe";
    EXPECT_EQ(json.Status, accepted ? kExitOk : kExitFailure);
    const nlohmann::json doc = nlohmann::json::parse(json.Out);
    EXPECT_EQ(doc["file"], Path(name));
    EXPECT_EQ(doc["verdict"]["accepted"], accepted);
  }
}

// Each bad input is refused with its reason, and whatever was at the output
// path stays as it was.
TEST_F(VellpackCli, RefusesBadInput) {
  TPeImageFixture x64;
  x64.Machine = 0x8664;
  Write("x64.exe", x64.Make());
  TPeImageFixture noTable;
  noTable.ResourceId = 1;
  Write("notable.exe", noTable.Make());
  TPeImageFixture bigTable;
  bigTable.ResourceData.resize(45);
  Write("bigtable.exe", bigTable.Make());
  Write("text.txt", "not an executable");
  Write("many.txt", "Name=xx\nLangId=1\nCodePage=0\n207=one too many\n");
  const char nul[] = "Name=xx\nLangId=1\nCodePage=0\n5=a\0b\n";
  Write("nul.txt", std::string(nul, sizeof nul - 1));
  Write("en2.txt", "Name=en\nLangId=1\nCodePage=0\n");

  struct Case {
    const char* option;  // replaces the option's first value, or is added
    std::string value;
    int status;
    std::string message;
  } cases[] = {
      {"--loader", Path("missing.exe"), kExitFailure, "cannot read the loader"},
      {"--loader", Path("text.txt"), kExitFailure, "not a Windows executable"},
      {"--loader", Path("x64.exe"), kExitFailure, "not i386"},
      {"--loader", Path("notable.exe"), kExitFailure, "has no resource 11111"},
      {"--loader", Path("bigtable.exe"), kExitFailure, "is 45 bytes, not 44"},
      {"--engine", Path("text.txt"), kExitFailure, "setup engine"},
      {"--engine", Path("x64.exe"), kExitFailure, "not i386"},
      {"--language", Path("many.txt"), kExitFailure, "message 207 does not exist"},
      {"--language", Path("nul.txt"), kExitFailure, "NUL byte"},
      {"--extra-language", Path("en2.txt"), kExitFailure, "\"en\" is given twice"},
      {"--file-data", Path("missing.bin"), kExitFailure, "cannot read the file data"},
      // An input that is the output would be lost, under any of its names.
      {"--file-data", Path("setup.exe"), kExitFailure, "is the same file as the input " + Path("setup.exe")},
      {"--file-data", Path("link.bin"), kExitFailure, "is the same file as the input " + Path("link.bin")},
      {"--title", "Caf\xC3\xA9", kExitFailure, "--title-code-page"},
      {"--title-code-page", "437", kExitUsage, "--title-code-page takes 0, 874"},
      {"--lang-detect", "3", kExitUsage, "--lang-detect takes"},
      {"--startup-prompt", "maybe", kExitUsage, "--startup-prompt takes"},
      {"--bogus", "x", kExitUsage, "unknown argument \"--bogus\""},
  };
  Write("setup.exe", "old contents");
  fs::create_hard_link(Path("setup.exe"), Path("link.bin"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    std::vector<std::string> args = BuildArgs();
    bool replaced = false;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == c.option && !replaced) {
        args[i + 1] = c.value;
        replaced = true;
      }
    }
    if (std::string(c.option) == "--extra-language") {
      args.insert(args.end(), {"--language", c.value});
    } else if (!replaced) {
      args.insert(args.end(), {c.option, c.value});
    }
    const TRun r = Vellpack(args);
    EXPECT_EQ(r.Status, c.status);
    EXPECT_NE(r.Err.find(c.message), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(Read("setup.exe") == "old contents");
  }
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Dir), {}).size(), 12u) << "no temporary file is left";
}

// The depfile names the setup as made from every file read, the installed
// loader and languages included, in words that Make and Ninja read back
// whole: a space and '#' escaped, '$' doubled.
TEST_F(VellpackCli, DepfileListsEveryInput) {
  const fs::path share = Dir / "my share #1 $x";
  fs::create_directories(share / "languages");
  fs::copy_file(Path("loader.exe"), share / "loader.exe");
  fs::copy_file(LanguageFile("en.txt"), share / "languages" / "en.txt");
  const std::string escapedShare = Dir.string() + "/my\\ share\\ \\#1\\ $$x";
  const std::vector<std::string> common = {"build",      "--engine", Path("engine.exe"), "--title",    "Demo 1.0",
                                           "--language", "en",       "--language",       LanguageFile("de.txt")};
  const struct {
    std::vector<std::string> extra;
    std::string depfile;
  } cases[] = {
      {{"-o", Path("setup.exe")},
       Path("setup.exe") + ": \\\n  " + escapedShare + "/loader.exe \\\n  " + Path("engine.exe") + " \\\n  " +
           escapedShare + "/languages/en.txt \\\n  " + LanguageFile("de.txt") + "\n"},
      {{"--file-data", Path("data.bin"), "--block2", Path("engine.exe"), "--loader", Path("loader.exe"), "-o",
        Path("a b.exe")},
       Path("a\\ b.exe") + ": \\\n  " + Path("loader.exe") + " \\\n  " + Path("engine.exe") + " \\\n  " +
           escapedShare + "/languages/en.txt \\\n  " + LanguageFile("de.txt") + " \\\n  " + Path("data.bin") +
           " \\\n  " + Path("engine.exe") + "\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = common;
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    args.insert(args.end(), {"--depfile", Path("setup.d")});
    std::ostringstream out, err;
    ASSERT_EQ(RunVellpack(args, out, err, share.string()), kExitOk) << err.str();
    EXPECT_EQ(Read("setup.d"), c.depfile);
  }

  // Neither an input nor the setup is given up for the depfile.
  for (const std::string& depfile : {Path("engine.exe"), Path("setup.exe")}) {
    std::vector<std::string> args = common;
    args.insert(args.end(), {"-o", Path("setup.exe"), "--depfile", depfile});
    std::ostringstream out, err;
    EXPECT_EQ(RunVellpack(args, out, err, share.string()), kExitFailure);
    EXPECT_NE(err.str().find("is the same file as the input"), std::string::npos) << err.str();
  }
  EXPECT_EQ(Read("engine.exe").size(), TPeImageFixture().Make().size() + 5000);
}

TEST_F(VellpackCli, UsageErrorsAndHelp) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* text;
  } cases[] = {
      {{}, kExitUsage, "no command given"},
      {{"pack"}, kExitUsage, "unknown command \"pack\""},
      {{"build", "--loader", "x"}, kExitUsage, "--engine is required"},
      {{"build", "--title"}, kExitUsage, "--title needs a value"},
      {{"inspect"}, kExitUsage, "inspect needs a file"},
      {{"inspect", "a", "b"}, kExitUsage, "inspect takes one file"},
      {{"--help"}, kExitOk, "Usage: vellpack COMMAND"},
      {{"--version"}, kExitOk, "vellpack " VELL_VERSION "\n"},
      {{"inspect", "--xml", "a"}, kExitUsage, "unknown option \"--xml\""},
      {{"build", "--help"}, kExitOk, "--startup-prompt on|off"},
      {{"build", "--help"}, kExitOk, "--depfile FILE"},
      {{"inspect", "--help"}, kExitOk, "Usage: vellpack inspect [--json] FILE"},
  };
  for (const auto& c : cases) {
    const TRun r = Vellpack(c.args);
    EXPECT_EQ(r.Status, c.status);
    EXPECT_NE((c.status == kExitOk ? r.Out : r.Err).find(c.text), std::string::npos) << r.Out << r.Err;
  }
}

}  // namespace
}  // namespace vell
