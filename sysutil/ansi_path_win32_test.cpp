#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "sysutil/ansi_path_win32.h"
#include "tests/support/temp_dir_win32.h"

namespace vell {
namespace {

using namespace vell::testing;

// Д and ไ: no ANSI code page has both.
const std::wstring kNoCodePageName = L"\x0414\x0E44";

// A name that the session's code page lacks: under UTF-8 only a lone
// surrogate is one.
std::wstring LackedName() { return GetACP() == CP_UTF8 ? std::wstring(L"\xD800") : kNoCodePageName; }

// What the ANSI functions find in `dir`: the text of the file "marker".
std::string MarkerIn(const std::string& dir) {
  HANDLE file = CreateFileA((dir + "\\marker").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "cannot open: error " + std::to_string(GetLastError());
  char text[64];
  DWORD read = 0;
  ReadFile(file, text, sizeof text, &read, nullptr);
  CloseHandle(file);
  return std::string(text, read);
}

class AnsiPath : public ::testing::Test {
 protected:
  // Makes `dir` with a file "marker" that holds `text`.
  void MakeMarkedDir(const std::wstring& dir, const std::string& text) {
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(WriteWholeFile(dir + L"\\marker", text));
  }

  TScopedTempDir Dir;
};

// Whatever the code page holds exactly comes back as it is, whether or not
// it exists: from 260 bytes on only short names of existing folders can
// make it shorter. What it lacks needs a short form, which only what
// exists has.
TEST_F(AnsiPath, ExactPathsStayAsTheyAre) {
  const std::string ascii259 = "C:\\" + std::string(250, 'd') + "\\x.exe";
  ASSERT_EQ(ascii259.size(), 259u);
  EXPECT_EQ(AnsiPathOf(WidePath(ascii259)), ascii259);
  EXPECT_EQ(AnsiPathOf(WidePath(ascii259 + "e")), ascii259 + "e") << "260 bytes, no such file";
  EXPECT_EQ(AnsiPathOf(Dir / L"missing"), Dir / "missing");
  EXPECT_EQ(AnsiPathOf(Dir / (LackedName() + L"missing")), "") << "no short form of what does not exist";
  EXPECT_EQ(AnsiPathOf(L""), "");
}

// A folder whose name the code page lacks, one whose name it would only
// best-fit (U+0101 to 'a', beside a real folder "a"), and a folder deeper
// than 260 bytes: each comes back in a form the ANSI functions open, and
// it is the same folder.
TEST_F(AnsiPath, OtherPathsTakeTheirShortForm) {
  const std::wstring foreign = Dir / kNoCodePageName;
  MakeMarkedDir(foreign, "foreign");
  MakeMarkedDir(Dir / L"a", "plain a");
  const std::wstring macron = Dir / L"\x0101";
  MakeMarkedDir(macron, "a with macron");
  std::wstring deep = WidePath(Dir.path());
  while (deep.size() < 300) {
    deep += L"\\a-folder-name-that-is-long-enough";
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << GetLastError();
  }
  ASSERT_TRUE(WriteWholeFile(deep + L"\\marker", "deep"));

  const struct {
    std::wstring Path;
    std::string Marker;
  } cases[] = {{foreign, "foreign"}, {macron, "a with macron"}, {deep, "deep"}};
  for (const auto& c : cases) {
    const std::string path = AnsiPathOf(c.Path);
    EXPECT_LT(path.size(), size_t(MAX_PATH)) << path;
    EXPECT_EQ(MarkerIn(path), c.Marker) << path;
  }
}

// Only the folder the code page lacks takes its short name: the file
// keeps its own.
TEST_F(AnsiPath, OnlyTheComponentsThatNeedItAreShortened) {
  const std::wstring folder = Dir / kNoCodePageName;
  MakeMarkedDir(folder, "x");
  ASSERT_TRUE(WriteWholeFile(folder + L"\\Example Setup.exe", "the setup"));
  const std::string path = AnsiPathOf(folder + L"\\Example Setup.exe");
  const std::string tail = "\\Example Setup.exe";
  ASSERT_GT(path.size(), tail.size());
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
  EXPECT_EQ(path.substr(0, Dir.path().size()), Dir.path()) << "the test's folder is held exactly";
  EXPECT_EQ(MarkerIn(path.substr(0, path.size() - tail.size())), "x");
}

// On volumes without 8.3 names the short-name step gives the long name
// back, and it may fail outright: neither may lead to the look-alike, the
// folder "a" beside the folder U+0101, nor to '?' in place of what the
// code page lacks.
TEST_F(AnsiPath, WithoutAShortNameNoLookAlikeIsUsed) {
  const std::wstring lacking = LackedName();
  MakeMarkedDir(Dir / L"a", "plain a");
  const std::wstring macron = Dir / L"\x0101";
  MakeMarkedDir(macron, "a with macron");
  const TShortPathStep steps[] = {[](const std::wstring& path) { return path; },
                                  [](const std::wstring&) { return std::wstring(); }};
  for (TShortPathStep step : steps) {
    // Where the code page holds U+0101 (1257, UTF-8) its path is exact.
    const std::string ansi = AnsiPathOf(macron, step);
    if (!ansi.empty()) {
      EXPECT_EQ(MarkerIn(ansi), "a with macron") << ansi;
    }
    EXPECT_EQ(AnsiPathOf(Dir / lacking, step), "");
    EXPECT_EQ(AnsiPathOf(Dir / (L"a\\" + lacking + L"\\marker"), step), "");
  }
}

}  // namespace
}  // namespace vell
