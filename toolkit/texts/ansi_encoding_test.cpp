#include "toolkit/texts/ansi_encoding.h"

#include <gtest/gtest.h>

#include "toolkit/errors/build_error.h"

// The same cases run on the host, where iconv converts, and under Wine,
// where the system's tables do: both must give Windows' bytes.
namespace vell {
namespace {

struct TConversion {
  const char* Utf8;
  uint32_t CodePage;
  std::string Bytes;
};

const TConversion kConversions[] = {
    {"Setup %1\r\n", 0, "Setup %1\r\n"},
    {"besch\xC3\xA4" "digt \xC3\x9F \xC3\xBF \xE2\x80\x9E%1\xE2\x80\x9C \xE2\x82\xAC \xC5\xB8", 1252,
     "besch\xE4" "digt \xDF \xFF \x84%1\x93 \x80 \x9F"},
    {"\xE0\xB8\x81 \xE2\x82\xAC", 874, "\xA1 \x80"},                    // ก, euro
    {"\xE8\xA1\xA8\xE7\xA4\xBA", 932, "\x95\x5C\x8E\xA6"},              // 表示: a trail byte 0x5C
    {"\\~\xEF\xBD\x9E", 932, "\\~\x81\x60"},                            // 0x5C, 0x7E stay ASCII
    {"\xE4\xB8\xAD \xE2\x82\xAC \xE2\x80\x94", 936, "\xD6\xD0 \x80 \xA1\xAA"},  // 中, euro 0x80, em dash
    {"\xED\x95\x9C\xEA\xB5\xAD", 949, "\xC7\xD1\xB1\xB9"},              // 한국
    {"\xE5\x8D\x81 \xE2\x95\x90", 950, "\xA4\x51 \xF9\xF9"},            // 十 (trail 'Q'), box drawing
    {"\xC5\x81\xC3\xB3\xC5\xBC", 1250, "\xA3\xF3\xBF"},                  // Łóż
    {"\xD0\x96\xD2\x91", 1251, "\xC6\xB4"},                              // Жґ
    {"\xCE\x91\xCE\xA9", 1253, "\xC1\xD9"},                              // ΑΩ
    {"\xC4\x9F\xC4\xB0", 1254, "\xF0\xDD"},                              // ğİ
    {"\xD7\x90\xD6\xBA", 1255, "\xE0\xCA"},                              // א, holam haser for vav
    {"\xD8\xA7", 1256, "\xC7"},                                          // ا
    {"\xC5\xA0", 1257, "\xD0"},                                          // Š
    {"\xC4\x91\xE2\x82\xAB", 1258, "\xF0\xFE"},                          // đ₫
};

TEST(EncodeAnsiTest, WritesWindowsBytes) {
  for (const TConversion& c : kConversions) EXPECT_EQ(EncodeAnsi(c.Utf8, c.CodePage), c.Bytes) << c.Utf8;
}

TEST(DecodeFromCodePageTest, ReadsBackWhatWasWritten) {
  for (const TConversion& c : kConversions) {
    EXPECT_EQ(DecodeFromCodePage(c.CodePage, c.Bytes), c.Utf8) << c.CodePage << " " << c.Utf8;
  }
}

TEST(EncodeAnsiTest, NamesWhatCannotBeWritten) {
  struct TCase {
    const char* Utf8;
    uint32_t CodePage;
    const char* Error;
  };
  const TCase cases[] = {
      {"caf\xC3\xA9", 0, "U+00E9 \"\xC3\xA9\" cannot be written in code page 0 (ASCII only)"},
      {"\xE4\xB8\xAD", 1252, "U+4E2D \"\xE4\xB8\xAD\" cannot be written in code page 1252"},
      // Windows fills unassigned bytes with C1 controls and private-use
      // characters; they are not text.
      {"\xC2\x81", 1252, "U+0081 cannot be written in code page 1252"},
      {"\xEE\x80\x80", 949, "U+E000 \"\xEE\x80\x80\" cannot be written in code page 949"},
      // Look-alikes that iconv would write and Windows refuses: in 932 the
      // yen sign and the overline would become the bytes 0x5C and 0x7E,
      // the wave dash the fullwidth tilde.
      {"\xC2\xA5", 932, "U+00A5 \"\xC2\xA5\" cannot be written in code page 932"},
      {"\xE2\x80\xBE", 932, "U+203E \"\xE2\x80\xBE\" cannot be written in code page 932"},
      {"\xE3\x80\x9C", 932, "U+301C \"\xE3\x80\x9C\" cannot be written in code page 932"},
      {"\xE2\x88\x92", 932, "U+2212 \"\xE2\x88\x92\" cannot be written in code page 932"},
      {"\xD0\x96", 1250, "U+0416 \"\xD0\x96\" cannot be written in code page 1250"},
      {"\xF0\x9F\x98\x80", 936, "U+1F600 \"\xF0\x9F\x98\x80\" cannot be written in code page 936"},
      {"a\x80", 1252, "malformed UTF-8"},
      {"a\xC3", 1252, "malformed UTF-8"},
      {"\xC0\xAF", 0, "malformed UTF-8"},      // overlong
      {"\xED\xA0\x80", 1252, "malformed UTF-8"},  // surrogate
      {"\xE2\x82", 932, "malformed UTF-8"},
      {"abc", 437, "code page 437 is not supported (0, 874, 932, 936, 949, 950 or 1250 to 1258)"},
      {"abc", 65001, "code page 65001 is not supported (0, 874, 932, 936, 949, 950 or 1250 to 1258)"},
  };
  for (const auto& c : cases) {
    try {
      EncodeAnsi(c.Utf8, c.CodePage);
      ADD_FAILURE() << c.Utf8 << " accepted";
    } catch (const EBuildError& e) {
      EXPECT_STREQ(e.what(), c.Error);
    }
  }
}

TEST(EncodeAnsiTest, VietnameseLettersGoInDecomposed) {
  // Ế is not in 1258: Windows stores it as Ê and a combining acute accent.
  EXPECT_EQ(EncodeAnsi("\xE1\xBA\xBE", 1258), "\xCA\xEC");
}

TEST(DecodeFromCodePageTest, MarksBytesThatAreNoCharacter) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  struct TCase {
    uint32_t CodePage;
    std::string Bytes;
    std::string Utf8;
  };
  const TCase cases[] = {
      {0, "a\xE9", "a" + kReplacement},
      {437, "a\xE9", "a" + kReplacement},
      {1252, "\x81\x80", kReplacement + "\xE2\x82\xAC"},
      {932, "\x80x", kReplacement + "x"},           // Windows' filler U+0080
      {932, "ok\x95", "ok" + kReplacement},           // a lead byte at the end
      {932, "\x81\x20z", kReplacement + " z"},        // a lead byte without a trail
      {932, "\xF0\x40", kReplacement + "@"},          // user-defined area
      {936, "\xA1\x40", kReplacement + "@"},
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodeFromCodePage(c.CodePage, c.Bytes), c.Utf8) << c.CodePage;
}

}  // namespace
}  // namespace vell
