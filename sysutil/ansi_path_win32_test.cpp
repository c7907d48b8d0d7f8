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

// Whatever the code page holds exactly in fewer than 260 bytes comes back
// as it is, whether or not it exists; beyond that a path must exist to
// have a short form.
TEST_F(AnsiPath, ExactPathsUnderMaxPathStayAsTheyAre) {
  const std::string ascii259 = "C:\\" + std::string(250, 'd') + "\\x.exe";
  ASSERT_EQ(ascii259.size(), 259u);
  EXPECT_EQ(AnsiPathOf(WidePath(ascii259)), ascii259);
  EXPECT_EQ(AnsiPathOf(WidePath(ascii259 + "e")), "") << "260 bytes, no such file";
  EXPECT_EQ(AnsiPathOf(Dir / L"missing"), Dir / "missing");
  EXPECT_EQ(AnsiPathOf(Dir / (kNoCodePageName + L"missing")), "") << "no short form of what does not exist";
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

}  // namespace
}  // namespace vell
