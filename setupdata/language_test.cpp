/*
 * Checks language choice and activation without a real system. Each case builds entries with
 * MakeEntry, walks them with EnumerateOver, and supplies a TLanguageEnvironment made of lambdas
 * that return the case's identifiers and code page. ChooseLanguageEntry's result is then compared
 * with an expected index. The ActivateLanguage tests install entries into the shared
 * LanguageEntries table, and each test resets that table and every global it touches. This keeps
 * one test's active language from leaking into the next.
 */
#include "setupdata/language.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/exceptions.h"
#include "setupdata/messages.h"
#include "tests/support/setup_data_fixtures.h"

namespace vell {
namespace {

// Tail bytes 0-3 hold the LangId and bytes 4-7 the CodePage, both little-endian, which the
// ActiveLangId and LoaderMessagesCodePage expectations below depend on. Strings[0] is the name and
// Strings[6] the message data.
TSetupLanguageEntry MakeEntry(const std::string& name, uint32_t langId, uint32_t codePage,
                              const std::string& messageData = "") {
  TSetupLanguageEntry entry;
  entry.Strings[0] = name;
  entry.Strings[6] = messageData;
  PutU32LE(&entry.Tail[0], langId);
  PutU32LE(&entry.Tail[4], codePage);
  return entry;
}

TLanguageEnumerator EnumerateOver(const std::vector<TSetupLanguageEntry>& entries) {
  // Captures `entries` by reference, so the vector must outlive every call. There is no check for
  // negative indexes, because FirstEntryWhere starts at 0.
  return [&entries](int32_t i, const TSetupLanguageEntry*& entry) {
    if (i >= int32_t(entries.size())) return false;
    entry = &entries[size_t(i)];
    return true;
  };
}

TEST(SameLanguageNameTest, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(SameLanguageName("JA", "ja"));
  EXPECT_TRUE(SameLanguageName("pt-BR", "PT-br"));
  EXPECT_FALSE(SameLanguageName("ja", "jap"));
  // The high bytes are left unfolded, so these stay different.
  EXPECT_FALSE(SameLanguageName("\xC4", "\xE4"));  // Ä and ä in code page 1252
  EXPECT_FALSE(SameLanguageName("@", "`"));        // 0x40 and 0x60
  EXPECT_FALSE(SameLanguageName("[", "{"));
  // A NUL inside the name is compared as an ordinary byte, and the lengths still have to agree.
  EXPECT_TRUE(SameLanguageName(std::string("a\0", 2), std::string("A\0", 2)));
  EXPECT_FALSE(SameLanguageName(std::string("a\0", 2), "a"));
}

TEST(ChooseLanguageEntryTest, NameThenExactIdThenPrimaryLanguage) {
  const std::vector<TSetupLanguageEntry> entries = {
      MakeEntry("en", 0x0409, 0),   MakeEntry("de", 0x0407, 1252), MakeEntry("ja", 0x0411, 932),
      MakeEntry("es", 0x040A, 0),   MakeEntry("big", 0x10C0A, 0),  MakeEntry("en-GB", 0x0809, 0),
  };
  struct TCase {
    const char* Name;
    uint8_t Mode;
    uint32_t UILanguage;
    uint32_t UserLanguage;
    uint32_t CodePage;
    int32_t Expected;
  };
  const TCase cases[] = {
      {"JA", 0, 0x0409, 0x0409, 1252, 2},  // the name wins over the language
      {"ja", 2, 0, 0, 1252, 2},            // and needs no detection
      {"j", 0, 0x0411, 0, 932, 2},         // no name match: detection
      {"jap", 0, 0x0407, 0, 1252, 1},
      {"", 2, 0x0411, 0x0411, 932, 0},     // no detection at all
      {"", 0, 0x0411, 0x0407, 932, 2},     // UI language
      {"", 1, 0x0411, 0x0407, 1252, 1},    // user default language
      {"", 0, 0x0411, 0, 1252, 0},         // the code page rules ja out
      {"", 0, 0x0407, 0, 932, 0},          // and de
      {"", 0, 0x0809, 0, 932, 5},          // an exact id beats an earlier primary match
      {"", 0, 0x0807, 0, 1252, 1},         // primary language 0x007
      {"", 0, 0x0C0A, 0, 1252, 3},         // 0x10C0A never matches exactly
      {"", 0, 0x50407, 0, 1252, 1},        // only the low 16 bits count
      {"", 0, 0x50000, 0, 1252, 0},        // low 16 bits 0: nothing known
  };
  for (const auto& c : cases) {
    // IsValidCodePage is left empty. No case here reports 65001, so it is never called.
    const TLanguageEnvironment environment{[&] { return c.UILanguage; }, [&] { return c.UserLanguage; },
                                           [&] { return c.CodePage; }};
    EXPECT_EQ(ChooseLanguageEntry(EnumerateOver(entries), c.Mode, c.Name, environment), c.Expected)
        << "name " << c.Name << " mode " << int(c.Mode) << " language " << std::hex << c.UILanguage;
  }
  const std::vector<TSetupLanguageEntry> none;
  const TLanguageEnvironment english{[] { return 0x0409u; }, [] { return 0x0409u; }, [] { return 1252u; }};
  // With no entries the name search and the detection both find nothing, and the fallback is still
  // index 0.
  EXPECT_EQ(ChooseLanguageEntry(EnumerateOver(none), 0, "en", english), 0);
}

// A UTF-8 system (65001) takes every code page it can convert; every other
// system keeps to its own.
TEST(ChooseLanguageEntryTest, CodePageRuleOnAUtf8System) {
  const std::vector<TSetupLanguageEntry> entries = {
      MakeEntry("en", 0x0409, 0),    MakeEntry("ja", 0x0411, 932),   MakeEntry("ru", 0x0419, 1251),
      MakeEntry("ko", 0x0412, 949),  MakeEntry("el", 0x0408, 65001), MakeEntry("ru-MD", 0x0819, 1251),
  };
  struct TCase {
    uint32_t UILanguage;
    uint32_t CodePage;
    int32_t Expected;
  };
  const TCase cases[] = {
      {0x0411, 65001, 1}, {0x0419, 65001, 2}, {0x0819, 65001, 5},  // exact before primary
      {0x0412, 65001, 0},                                          // 949 is not installed
      {0x0408, 65001, 4},                                          // UTF-8 texts on a UTF-8 system
      {0x0411, 932, 1},   {0x0411, 1252, 0},  {0x0419, 932, 0},    // elsewhere as ever
      {0x0408, 1253, 0},  {0x0412, 949, 3},
  };
  for (const TCase& c : cases) {
    const TLanguageEnvironment environment{[&] { return c.UILanguage; }, [] { return 0u; },
                                           [&] { return c.CodePage; },
                                           [](uint32_t codePage) { return codePage != 949; }};
    EXPECT_EQ(ChooseLanguageEntry(EnumerateOver(entries), 0, "", environment), c.Expected)
        << std::hex << c.UILanguage << std::dec << " on " << c.CodePage;
  }
}

class ActivateLanguageTest : public testing::Test {
 protected:
  // LanguageEntries is the shared table that ActivateLanguage reads. The "bad" entry's data fails
  // the header checks.
  void SetUp() override {
    std::vector<std::string> english(kLoaderMessageCount, "en");
    std::vector<std::string> japanese(kLoaderMessageCount, "ja");
    LanguageEntries = {MakeEntry("en", 0x0409, 0, testdata::MessageData(english)),
                       MakeEntry("ja", 0x0411, 932, testdata::MessageData(japanese)),
                       MakeEntry("bad", 0x0407, 0, "damaged")};
  }
  // Resets every global that activation writes, so the next test starts with no active language.
  void TearDown() override {
    ReleaseLanguageEntries();
    ActiveLanguageIndex = -1;
    ActiveLangId = 0;
    LoaderMessagesCodePage = 0;
    ClearLoaderMessages();
  }
};

TEST_F(ActivateLanguageTest, LoadsValidIndexesOnce) {
  EXPECT_EQ(ActiveLanguageIndex, -1);
  // int32_t(0x80000000) is the most negative value, so it is rejected by the negative check.
  for (const int32_t ignored : {-1, 3, int32_t(0x80000000)}) ActivateLanguage(ignored);
  EXPECT_EQ(ActiveLanguageIndex, -1);
  EXPECT_EQ(LoaderMessages[MsgErrorCaption], "");

  ActivateLanguage(1);
  EXPECT_EQ(ActiveLanguageIndex, 1);
  EXPECT_EQ(ActiveLangId, 0x0411u);
  EXPECT_EQ(LoaderMessagesCodePage, 932u);
  EXPECT_EQ(LoaderMessages[MsgErrorCaption], "ja");

  // The active index is not loaded again.
  LoaderMessages[MsgErrorCaption] = "kept";
  ActivateLanguage(1);
  EXPECT_EQ(LoaderMessages[MsgErrorCaption], "kept");

  ActivateLanguage(0);
  EXPECT_EQ(ActiveLanguageIndex, 0);
  // Entry 0's code page 0 replaces 932, so the code page is always taken from the newly active
  // entry.
  EXPECT_EQ(LoaderMessagesCodePage, 0u);
  EXPECT_EQ(LoaderMessages[MsgErrorCaption], "en");
}

TEST_F(ActivateLanguageTest, DamagedDataKeepsTheActiveLanguage) {
  ActivateLanguage(0);
  try {
    ActivateLanguage(2);
    ADD_FAILURE() << "damaged message data accepted";
  } catch (const Exception& e) {
    // The thrown text is the built-in one, not the loaded language's message.
    EXPECT_EQ(e.message(), kBuiltInCorruptText);
  }
  EXPECT_EQ(ActiveLanguageIndex, 0);
  EXPECT_EQ(ActiveLangId, 0x0409u);
  EXPECT_EQ(LoaderMessagesCodePage, 0u);
  EXPECT_EQ(LoaderMessages[MsgErrorCaption], "en");
}

TEST_F(ActivateLanguageTest, NoEntriesLoadNothing) {
  ReleaseLanguageEntries();
  const TSetupLanguageEntry* entry = nullptr;
  EXPECT_FALSE(EnumLanguageEntry(0, entry));
  ActivateLanguage(0);
  EXPECT_EQ(ActiveLanguageIndex, -1);
  // With the table empty, EnumLanguageEntry and ActivateLanguage both see index 0 as out of range,
  // and no message is loaded.
  for (const auto& text : LoaderMessages) EXPECT_TRUE(text.empty());
}

TEST(IsRightToLeftLanguageTest, ByPrimaryLanguage) {
  struct TCase {
    uint32_t LangId;
    bool RightToLeft;
  };
  const TCase cases[] = {
      {0x0401, true},  {0x0C01, true},  {0x3801, true},   // Arabic: Saudi Arabia, Egypt, U.A.E.
      {0x040D, true},  {0x0429, true},                    // Hebrew, Persian
      {0x0420, true},  {0x0820, true},                    // Urdu: Pakistan, India
      {0x0463, true},  {0x0859, true},  {0x0480, true},   // Pashto, Sindhi (Arabic), Uyghur
      {0x045A, true},  {0x0465, true},  {0x043D, true},   // Syriac, Divehi, Yiddish
      {0x0492, true},                                     // Central Kurdish
      {0x0459, false},                                    // Sindhi in Devanagari (India)
      {0x0446, false}, {0x0464, false}, {0x0491, false},  // beside them: Punjabi, Filipino, Scottish Gaelic
      {0x0409, false}, {0x0411, false}, {0x041E, false},  // English, Japanese, Thai
      {0x0421, false}, {0x0428, false}, {0x042A, false},  // next to Urdu and Persian: Indonesian, Tajik, Vietnamese
      {0x040C, false}, {0x0000, false},                   // French (0x0C, next to Hebrew), none
  };
  for (const TCase& c : cases) EXPECT_EQ(IsRightToLeftLanguage(c.LangId), c.RightToLeft) << std::hex << c.LangId;
}

TEST(ParseHexLanguageTextTest, StrictHexadecimal) {
  struct TCase {
    const char* Text;
    uint32_t Expected;
  };
  const TCase cases[] = {
      {"00000409", 0x0409},  {"000000409", 0x0409}, {"0000000000000411", 0x0411},
      {"abcDEF", 0xABCDEF},  {"FFFFFFFF", 0xFFFFFFFF}, {"409x", 0},
      {" 409", 0},           {"409 ", 0},            {"", 0},
      {"100000000", 0},      {"0x409", 0},           {"+409", 0},
      {"-1", 0},             {"4g9", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHexLanguageText(c.Text), c.Expected) << '"' << c.Text << '"';
}

}  // namespace
}  // namespace vell
