#include <gtest/gtest.h>
#include <windows.h>

#include "base/exceptions.h"
#include "sysutil/command_line.h"

namespace vell {
namespace {

TEST(CommandLine, ProcessArgumentsComeFromTheSystem) {
  char name[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
  ASSERT_GT(length, 0u);
  // Argument 0 is the module's full name, whatever the command line says.
  EXPECT_EQ(ArgumentAt(0), std::string(name, length));
  EXPECT_EQ(ArgumentCount(), ArgumentCount(GetCommandLineA()));
  EXPECT_EQ(ArgumentTail(), ArgumentTail(GetCommandLineA()));
  EXPECT_EQ(ArgumentAt(1), ArgumentAt(GetCommandLineA(), 1));
  // Without a UTF-16 name, as on the older platform, the ANSI one serves.
  EXPECT_EQ(OwnFileName(L"", SystemShortPath), std::string(name, length));
}

// A name with no exact ANSI form, on a volume without 8.3 names or with a
// failing short-name step, ends the loader with a text that names the
// file whole (code page 1252 lacks Д and ไ).
TEST(CommandLine, AnOwnFileNameWithoutAnExactFormIsRefused) {
  if (GetACP() != 1252) GTEST_SKIP() << "the path is written for code page 1252";
  const TShortPathStep steps[] = {[](const std::wstring& path) { return path; },
                                  [](const std::wstring&) { return std::wstring(); }};
  for (TShortPathStep step : steps) {
    try {
      OwnFileName(L"C:\\Downloads\\\x0414\x0E44\\Example Setup.exe", step);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.message(),
                "Setup cannot open its own file \"C:\\Downloads\\\xD0\x94\xE0\xB9\x84\\Example Setup.exe\", "
                "because its path holds characters that the system's code page lacks. Copy the file to a folder "
                "with a plain name, such as "
                "C:\\Setup, and start it from there");
    }
  }
}

}  // namespace
}  // namespace vell
