/*
 * Checks EncodeAnsi against fixed cases. ASCII passes unchanged in code pages 0 and 1252, and
 * other characters map to the expected single bytes. Every refused input must raise an EBuildError
 * whose message matches its case word for word.
 */
#include "builder/ansi_encoding.h"

#include <gtest/gtest.h>

#include "builder/build_error.h"

namespace vell {
namespace {

TEST(EncodeAnsiTest, WritesWhatTheCodePageHolds) {
  struct TCase {
    const char* Utf8;
    uint32_t CodePage;
    std::string Expected;
  };
  // In 1252, characters both from U+0080 to U+00FF and outside that range map to single bytes, as
  // the expected strings show.
  const TCase cases[] = {
      {"Setup %1\r\n", 0, "Setup %1\r\n"},
      {"Setup %1\r\n", 1252, "Setup %1\r\n"},
      {"besch\xC3\xA4" "digt \xC3\x9F \xC3\xBF", 1252, "besch\xE4" "digt \xDF \xFF"},
      {"\xE2\x80\x9E%1\xE2\x80\x9C \xE2\x82\xAC \xE2\x80\x93 \xC5\xB8", 1252, "\x84%1\x93 \x80 \x96 \x9F"},
      {"\xC2\xA0\xC2\xA9", 1252, "\xA0\xA9"},
  };
  // The UTF-8 input is streamed after a failure so that a mismatch names its case.
  for (const auto& c : cases) EXPECT_EQ(EncodeAnsi(c.Utf8, c.CodePage), c.Expected) << c.Utf8;
}

TEST(EncodeAnsiTest, NamesWhatCannotBeWritten) {
  struct TCase {
    const char* Utf8;
    uint32_t CodePage;
    const char* Error;
  };
  const TCase cases[] = {
      {"caf\xC3\xA9", 0, "U+00E9 cannot be written in code page 0 (ASCII only)"},
      {"\xE4\xB8\xAD", 1252, "U+4E2D cannot be written in code page 1252"},
      {"\xC2\x81", 1252, "U+0081 cannot be written in code page 1252"},  // 0x81 is unassigned
      {"\xF0\x9F\x98\x80", 1252, "U+1F600 cannot be written in code page 1252"},
      {"a\x80", 1252, "malformed UTF-8"},
      {"a\xC3", 1252, "malformed UTF-8"},
      {"\xC0\xAF", 0, "malformed UTF-8"},      // overlong
      {"\xED\xA0\x80", 1252, "malformed UTF-8"},  // surrogate
      {"\xE2\x82", 1252, "malformed UTF-8"},
      {"abc", 932, "code page 932 is not supported (0 or 1252)"},
  };
  // Each case must raise. ADD_FAILURE records an input that came back without an error, and the
  // loop then goes on to the next case.
  for (const auto& c : cases) {
    try {
      EncodeAnsi(c.Utf8, c.CodePage);
      ADD_FAILURE() << c.Utf8 << " accepted";
    } catch (const EBuildError& e) {
      // The full message is compared, so any change to the error wording must be made here as
      // well.
      EXPECT_STREQ(e.what(), c.Error);
    }
  }
}

}  // namespace
}  // namespace vell
