// The shipped texts that the loader shows through its final-period rule,
// read in their own code pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/loader_messages.h"
#include "sysutil/paths.h"
#include "toolkit/texts/code_pages.h"
#include "toolkit/texts/language_file.h"

namespace vell {
namespace {

// Message 149 is an exception's text, so a period is added unless it ends
// its sentence already; every translation does, in its own script's way.
TEST(ShippedFullStopsTest, Message149IsShownAsWritten) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VELL_LANGUAGES_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    const TLanguageText language = ReadLanguageFile(entry.path().string());
    const uint32_t number = language.CodePage == 0 ? 1252 : language.CodePage;
    const TLeadByteCodePage codePage = number == 932 ? TLeadByteCodePage(932, {{0x81, 0x9F}, {0xE0, 0xFC}})
                                       : IsDoubleByteCodePage(number) ? TLeadByteCodePage(number, {{0x81, 0xFE}})
                                                                      : TLeadByteCodePage(number, {});
    const std::string& text = language.Texts[MsgDataCorrupt];
    EXPECT_EQ(AppendFullStop(text, codePage), text) << entry.path().filename().string();
  }
  EXPECT_GT(files, 0) << VELL_LANGUAGES_DIR;
}

}  // namespace
}  // namespace vell
