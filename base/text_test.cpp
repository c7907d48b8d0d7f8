#include "base/text.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

TEST(Utf16Test, RoundTrips) {
  struct TCase {
    std::u16string Units;
    std::string Utf8;
  };
  const TCase cases[] = {
      {u"", ""},
      {u"Error 5:", "Error 5:"},
      {u"\u00E4\u0414", "\xC3\xA4\xD0\x94"},       // äД
      {u"\u3002\uFFFD", "\xE3\x80\x82\xEF\xBF\xBD"},  // 。 and the replacement character
      {u"\U0001F600", "\xF0\x9F\x98\x80"},            // a surrogate pair is one character
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(c.Units.data(), c.Units.size()), c.Utf8);
    EXPECT_EQ(Utf8ToUtf16(c.Utf8), c.Units) << c.Utf8;
  }
}

TEST(Utf16Test, SurrogatesWithoutTheirPartnerBecomeReplacementCharacters) {
  struct TCase {
    std::u16string Units;
    const char* Utf8;
  };
  const TCase cases[] = {
      {{0xD800}, "\xEF\xBF\xBD"},
      {{0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // in the wrong order
      {{u'a', 0xDBFF}, "a\xEF\xBF\xBD"},
      {{0xD83D, u'x', 0xDE00}, "\xEF\xBF\xBDx\xEF\xBF\xBD"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Utf16ToUtf8(c.Units.data(), c.Units.size()), c.Utf8) << c.Utf8;
}

TEST(Utf16Test, BytesThatStartNoCharacterBecomeReplacementCharacters) {
  struct TCase {
    const char* Utf8;
    std::u16string Units;
  };
  const TCase cases[] = {
      {"\x80", u"\uFFFD"},
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                        // overlong '/'
      {"\xE3\x80", u"\uFFFD\uFFFD"},                        // cut short
      {"\xE3\x80" "x", u"\uFFFD\uFFFDx"},                   // broken off
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},    // past U+10FFFF
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},                // a surrogate
  };
  for (const TCase& c : cases) EXPECT_EQ(Utf8ToUtf16(c.Utf8), c.Units) << c.Utf8;
}

TEST(CodePageToUtf8Test, TheCharactersOfEachCodePage) {
  struct TCase {
    uint32_t CodePage;
    const char* Bytes;
    const char* Utf8;
  };
  const TCase cases[] = {
      {1252, "", ""},
      {1252, "Fehler \xE4", "Fehler \xC3\xA4"},                   // ä
      {1251, "\xC4\xEC", "\xD0\x94\xD0\xBC"},                     // Дм
      {932, "\x82\xA0\x95\x5C", "\xE3\x81\x82\xE8\xA1\xA8"},     // あ表: 表's second byte is '\'
      {932, "\xB1\xA1", "\xEF\xBD\xB1\xEF\xBD\xA1"},             // half-width ｱ｡
      {1255, "\xE0", "\xD7\x90"},                                 // א
      {65001, "\xE3\x80\x82", "\xE3\x80\x82"},                    // 。
  };
  for (const TCase& c : cases) EXPECT_EQ(CodePageToUtf8(c.CodePage, c.Bytes), c.Utf8) << c.CodePage;
}

// A language whose code page is not installed shows as through the ANSI
// functions.
TEST(CodePageToUtf8Test, ACodePageThatCannotBeConvertedIsReadAsTheSystems) {
  const std::string text = "Fehler \xE4";
  EXPECT_EQ(CodePageToUtf8(12345, text), CodePageToUtf8(0, text));
  EXPECT_FALSE(CodePageToUtf8(12345, text).empty());
}

TEST(AppendFullStopTest, AsciiEndings) {
  struct TCase {
    const char* Text;
    const char* Expected;
  };
  const TCase cases[] = {
      {"Access is denied", "Access is denied."}, {"Continue?", "Continue?."}, {"Error 5:", "Error 5:."},
      {"Done.", "Done."},                        {"Stop!", "Stop!"},          {"(x)", "(x)"},
      {"Error 2: ", "Error 2: "},                {"Line\r\n", "Line\r\n"},    {"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(AppendFullStop(c.Text), c.Expected) << '"' << c.Text << '"';
}

// A full stop is told by the character the text reads as, not by its
// bytes: the same bytes end a sentence in one code page and not in another,
// and in 950 a full stop's trail byte is a Latin letter's.
TEST(AppendFullStopTest, FullStopsOfOtherScriptsInTheirCodePages) {
  struct TCase {
    uint32_t CodePage;
    const char* Text;
    bool GetsPeriod;
  };
  const TCase cases[] = {
      // 。 ！ ？ ． and the half-width ｡ (one byte) in 932 are ‚B ‚I ‚H ‚D
      // and ¡ in 1252; the letter あ, the ideographic comma 、, the ellipsis
      // … and a lead byte alone at the end get a period in both.
      {932, "\x82\xA0\x81\x42", false},   {1252, "\x82\xA0\x81\x42", true},
      {932, "\x81\x49", false},           {1252, "\x81\x49", true},
      {932, "\x81\x48", false},           {1252, "\x81\x48", true},
      {932, "\x81\x44", false},           {1252, "\x81\x44", true},
      {932, "\xB1\xA1", false},           {1252, "\xB1\xA1", true},
      {932, "\x82\xA0", true},            {1252, "\x82\xA0", true},
      {932, "\x81\x41", true},            {1252, "\x81\x41", true},
      {932, "\x81\x63", true},            {1252, "\x81\x63", true},
      {932, "x\x81", true},               {1252, "x\x81", true},
      {936, "\xCE\xC4\xA1\xA3", false},   // 文。
      {936, "\xA3\xA1", false},           // ！
      {936, "\xA3\xBF", false},           // ？
      {936, "\xA3\xAE", false},           // ．
      {936, "\xA9\x71", false},           // ﹒
      {936, "\xCE\xC4\xA1\xA2", true},    // 文、
      {936, "\xCE\xC4", true},            // 文
      {949, "\xC7\xD1\xA1\xA3", false},   // 한。
      {949, "\xC7\xD1", true},            // 한
      {950, "\xA4\xA4\xA1\x43", false},   // 中。
      {950, "\xA1\x4F", false},           // ﹒
      {950, "\xA4\xA4", true},            // 中
      {950, "A\x43", true},               // AC
      {1256, "\xC7\xBF", false},          // ا؟
      {1256, "\xC7", true},               // ا
      {1252, "\xBF", true},               // ¿
      {1255, "\xE0\xD3", false},          // א׃
      {1255, "\xE0", true},               // א
      {874, "\xC0\xD2\xC9\xD2\xE4\xB7\xC2", true},  // ภาษาไทย: Thai has no full stop
      {65001, "\xE6\x96\x87\xE3\x80\x82", false},   // 文。 on a UTF-8 system
      {65001, "\xF0\x9F\x98\x80", true},            // a character past U+FFFF
  };
  for (const TCase& c : cases) {
    const std::string text = CodePageToUtf8(c.CodePage, c.Text);
    EXPECT_EQ(AppendFullStop(text), text + (c.GetsPeriod ? "." : "")) << c.CodePage << ": \"" << c.Text << '"';
  }
}

// Bytes that end no character (not made by the conversions, but possible in
// an exception's text) count as characters above '.'.
TEST(AppendFullStopTest, BrokenEndsGetAPeriod) {
  for (const char* text : {"x\x81", "x\xE3\x80", "\xBF", "\xBF\xBF\xBF\xBF"})
    EXPECT_EQ(AppendFullStop(text), std::string(text) + ".") << text;
}

}  // namespace
}  // namespace vell
