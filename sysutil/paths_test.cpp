/*
 * Runs the shared path cases through both code-page tables. The ASCII cases must agree in each
 * table, while the double-byte cases differ by table. Character stepping is checked directly on
 * short byte strings.
 */
#include "sysutil/paths.h"

#include <gtest/gtest.h>

#include "sysutil/paths_test_cases.h"

namespace vell {
namespace {

using namespace vell::testing;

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
  // In code page 932 the first 0x95 pairs with '\'. The final 0x95 is a lead byte with nothing
  // after it, so it stands alone.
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
  // Dots in the directory "d.x" are ignored; the last dot of "a.b.c" sits at position 11.
  EXPECT_EQ(ExtDotPosition("C:\\d.x\\a.b.c", CodePage932()), 11u);
  EXPECT_EQ(ExtDotPosition("C:\\d.x\\abc", CodePage932()), 0u);
}

}  // namespace
}  // namespace vell
