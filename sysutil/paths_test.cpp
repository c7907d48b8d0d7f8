#include "sysutil/paths.h"

#include <gtest/gtest.h>

#include "sysutil/paths_test_cases.h"

namespace vell {
namespace {

using namespace vell::testing;

struct TAsciiCase {
  TPathOp Op;
  const char* Path;
  const char* Expected;
};

// Pure ASCII paths read the same in every code page.
const TAsciiCase kAsciiCases[] = {
    {poWithTrailing, "", ""},
    {poWithTrailing, "C:", "C:\\"},
    {poWithTrailing, "C:\\", "C:\\"},
    {poWithTrailing, "dir/", "dir/"},
    {poWithTrailing, "dir", "dir\\"},
    {poWithout, "C:\\dir\\\\", "C:\\dir"},
    {poWithout, "C:\\", "C:\\"},
    {poWithout, "C:\\\\", "C:\\"},
    {poWithout, "\\", "\\"},
    {poWithout, "/", "/"},
    {poWithout, "\\\\", "\\\\"},
    {poWithout, "\\\\server\\share\\", "\\\\server\\share"},
    {poWithout, "dir\\", "dir"},
    {poWithout, "", ""},
    {poName, "C:\\dir\\setup.exe", "setup.exe"},
    {poName, "C:setup.exe", "setup.exe"},
    {poName, "dir/file", "file"},
    {poName, "\\\\server\\share", ""},
    {poName, "C:\\dir\\", ""},
    {poTmpExtension, "setup.exe", "setup.tmp"},
    {poTmpExtension, "setup", "setup.tmp"},
    {poTmpExtension, "my.setup.exe", "my.setup.tmp"},
    {poTmpExtension, "file.", "file.tmp"},
    {poTmpExtension, "C:\\dir.d\\setup", "C:\\dir.d\\setup.tmp"},
    {poTmpExtension, ".hidden", ".tmp"},
    {poTmpExtension, "\\\\srv.x\\share.y", "\\\\srv.x\\share.y.tmp"},
    {poRootLength, "\\\\server\\share\\dir", "14"},
    {poRootLength, "\\\\server", "8"},
    {poRootLength, "\\\\", "2"},
    {poRootLength, "\\\\server\\\\\\share\\x", "16"},
    {poRootLength, "C:\\dir", "3"},
    {poRootLength, "C:", "2"},
    {poRootLength, "C:dir", "2"},
    {poRootLength, "/dir", "1"},
    {poRootLength, "dir\\x", "0"},
    {poRootLength, "", "0"},
    {poFullStop, "Access is denied", "Access is denied."},
    {poFullStop, "Continue?", "Continue?."},
    {poFullStop, "Error 5:", "Error 5:."},
    {poFullStop, "Done.", "Done."},
    {poFullStop, "Stop!", "Stop!"},
    {poFullStop, "(x)", "(x)"},
    {poFullStop, "Error 2: ", "Error 2: "},
    {poFullStop, "", ""},
};

TEST(PathNames, AsciiCasesInEveryCodePage) {
  for (const TCodePage* codePage : {&SingleByteCodePage(), &CodePage932()})
    for (const TAsciiCase& c : kAsciiCases)
      EXPECT_EQ(ApplyPathOp(c.Op, c.Path, *codePage), c.Expected)
          << "op " << c.Op << " on \"" << c.Path << "\"";
}

TEST(PathNames, DoubleByteCasesInTheCodePageTables) {
  for (const TDoubleByteCase& c : kDoubleByteCases) {
    EXPECT_EQ(ApplyPathOp(c.Op, c.Path, CodePage932()), c.In932)
        << "932: op " << c.Op << " on \"" << c.Path << "\"";
    EXPECT_EQ(ApplyPathOp(c.Op, c.Path, SingleByteCodePage()), c.InSingleByte)
        << "single-byte: op " << c.Op << " on \"" << c.Path << "\"";
  }
}

TEST(PathNames, CharacterSteps) {
  const std::string path = "a\x95\\\x95";
  EXPECT_EQ(CharByteCount(path, 2, CodePage932()), 2u);
  EXPECT_EQ(CharByteCount(path, 4, CodePage932()), 1u);  // lead byte at the end
  EXPECT_EQ(CharByteCount(path, 2, SingleByteCodePage()), 1u);
  EXPECT_EQ(LastCharPtr(path, CodePage932()), path.data() + 3);
  const std::string pair = "a\x95\\";
  EXPECT_EQ(LastCharPtr(pair, CodePage932()), pair.data() + 1);
  EXPECT_EQ(LastCharPtr(pair, SingleByteCodePage()), pair.data() + 2);
  const std::string empty;
  EXPECT_EQ(LastCharPtr(empty, CodePage932()), nullptr);
  EXPECT_EQ(ExtDotPosition("C:\\d.x\\a.b.c", CodePage932()), 11u);
  EXPECT_EQ(ExtDotPosition("C:\\d.x\\abc", CodePage932()), 0u);
}

}  // namespace
}  // namespace vell
