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

// The same bytes end a sentence in one code page and not in another; in
// 950 a full stop's trail byte is a Latin letter's.
TEST(PathNames, FullStopsOfOtherScriptsInTheirCodePages) {
  const TLeadByteCodePage cp936(936, {{0x81, 0xFE}}), cp949(949, {{0x81, 0xFE}}), cp950(950, {{0x81, 0xFE}});
  const TLeadByteCodePage cp1252(1252, {}), cp1255(1255, {}), cp1256(1256, {});
  struct TCase {
    const TCodePage* CodePage;
    const char* Text;
    bool GetsPeriod;
  };
  const TCase cases[] = {
      {&cp936, "\xCE\xC4\xA1\xA3", false},  // 文。
      {&cp936, "\xA3\xA1", false},           // ！
      {&cp936, "\xA3\xBF", false},           // ？
      {&cp936, "\xA3\xAE", false},           // ．
      {&cp936, "\xA9\x71", false},           // ﹒
      {&cp936, "\xCE\xC4\xA1\xA2", true},   // 文、
      {&cp936, "\xCE\xC4", true},            // 文
      {&cp949, "\xC7\xD1\xA1\xA3", false},  // 한。
      {&cp949, "\xC7\xD1", true},            // 한
      {&cp950, "\xA4\xA4\xA1\x43", false},  // 中。
      {&cp950, "\xA1\x4F", false},           // ﹒
      {&cp950, "\xA4\xA4", true},            // 中
      {&cp950, "A\x43", true},               // AC
      {&cp1256, "\xC7\xBF", false},          // ا؟
      {&cp1256, "\xC7", true},               // ا
      {&cp1252, "\xBF", true},               // ¿
      {&cp1255, "\xE0\xD3", false},          // א׃
      {&cp1255, "\xE0", true},               // א
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AppendFullStop(c.Text, *c.CodePage), std::string(c.Text) + (c.GetsPeriod ? "." : ""))
        << "\"" << c.Text << "\"";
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
