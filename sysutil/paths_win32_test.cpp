#include <gtest/gtest.h>
#include <windows.h>

#include "sysutil/ansi_path_win32.h"
#include "sysutil/paths.h"
#include "sysutil/paths_test_cases.h"
#include "tests/support/temp_dir_win32.h"

namespace vell {
namespace {

using namespace vell::testing;

void ExpectAsciiCasesInTheSystemCodePage() {
  for (const TAsciiCase& c : kAsciiCases)
    EXPECT_EQ(ApplyPathOp(c.Op, c.Path, AnsiCodePage()), c.Expected)
        << "op " << c.Op << " on \"" << c.Path << "\"";
}

// Runs only in a session whose ANSI code page is 932 (LC_ALL=ja_JP.UTF-8).
TEST(AnsiCodePage932, SystemCodePageAgreesWithTheTable) {
  if (GetACP() != 932) GTEST_SKIP() << "ANSI code page is " << GetACP();
  for (unsigned b = 0; b < 256; ++b)
    EXPECT_EQ(AnsiCodePage().IsLeadByte(uint8_t(b)), CodePage932().IsLeadByte(uint8_t(b))) << b;
  for (const TDoubleByteCase& c : kDoubleByteCases)
    EXPECT_EQ(ApplyPathOp(c.Op, c.Path, AnsiCodePage()), c.In932)
        << "op " << c.Op << " on \"" << c.Path << "\"";
  ExpectAsciiCasesInTheSystemCodePage();
}

TEST(AnsiCodePage, SingleByteSystemCodePage) {
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info) || info.MaxCharSize != 1) GTEST_SKIP() << "double-byte";
  for (const TDoubleByteCase& c : kDoubleByteCases)
    EXPECT_EQ(ApplyPathOp(c.Op, c.Path, AnsiCodePage()), c.InSingleByte)
        << "op " << c.Op << " on \"" << c.Path << "\"";
  ExpectAsciiCasesInTheSystemCodePage();
}

// Makes `dir` the current directory for the test's lifetime.
class TCurrentDirectory {
 public:
  explicit TCurrentDirectory(const std::string& dir) {
    GetCurrentDirectoryA(sizeof Saved, Saved);
    SetCurrentDirectoryA(dir.c_str());
  }
  ~TCurrentDirectory() { SetCurrentDirectoryA(Saved); }

 private:
  char Saved[MAX_PATH];
};

TEST(PathQueries, FilesAndDirectories) {
  TScopedTempDir dir;
  const std::string file = dir / "setup.exe";
  ASSERT_TRUE(WriteWholeFile(file, "MZ"));
  for (const std::string& d : {dir.path(), dir.path() + "\\", dir.path() + "/", dir.path() + "\\\\"}) {
    EXPECT_TRUE(IsExistingDirectory(d)) << d;
    EXPECT_TRUE(IsExistingPath(d)) << d;
  }
  EXPECT_FALSE(IsExistingDirectory(file));
  EXPECT_TRUE(IsExistingPath(file));
  EXPECT_EQ(QueryPathAttributes(file) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(IsExistingPath(dir / "missing"));
  EXPECT_EQ(QueryPathAttributes(dir / "missing\\x"), kInvalidFileAttributes);
  EXPECT_TRUE(IsExistingDirectory("C:\\"));
}

TEST(PathQueries, FullPathUpToItsBufferSize) {
  TScopedTempDir dir;
  TCurrentDirectory current(dir.path());
  EXPECT_EQ(ToFullPath("sub\\x.tmp"), dir.path() + "\\sub\\x.tmp");
  // A full path that needs the whole 4096-byte buffer or more comes back
  // as given.
  const std::string tooLong(4096 - dir.path().size(), 'a');
  EXPECT_EQ(ToFullPath(tooLong), tooLong);
}

// A current directory whose name the code page lacks (Д and ไ: none has
// both) is given by its short name, not in look-alikes or '?'.
TEST(PathQueries, FullPathInACurrentDirectoryTheCodePageLacks) {
  if (GetACP() == CP_UTF8) GTEST_SKIP() << "UTF-8 holds every name";
  TScopedTempDir dir;
  const std::wstring foreign = dir / std::wstring(L"\x0414\x0E44");
  ASSERT_TRUE(CreateDirectoryW(foreign.c_str(), nullptr));
  TCurrentDirectory current(dir.path());
  ASSERT_TRUE(SetCurrentDirectoryW(foreign.c_str()));
  const std::string shortForm = AnsiPathOf(foreign);
  ASSERT_NE(shortForm, "");
  EXPECT_EQ(ToFullPath("sub\\x.tmp"), shortForm + "\\sub\\x.tmp");
}

}  // namespace
}  // namespace vell
