/*
 * Checks ParseLanguageText on written files and on every kind of refused line, then loads the
 * shipped English and German files through MakeLanguageSpec and the loader's own
 * LoadLoaderMessages. English must give exactly the ten texts the loader shows and nothing else.
 * German must fill the same ten, keep each %1 to %3 reference the English text has, and store its
 * letters in code page 1252.
 */
#include "builder/language_file.h"

#include <gtest/gtest.h>

#include <map>

#include "base/loader_messages.h"
#include "builder/build_error.h"
#include "setupdata/messages.h"

namespace vell {
namespace {

std::string LanguagesDir() { return VELL_LANGUAGES_DIR; }

TEST(ParseLanguageTextTest, ReadsHeaderTextsAndEscapes) {
  // One file covers a BOM, CRLF and LF endings, an indented comment, a key with a leading zero,
  // blanks around a key, and header keys after the texts with no final line break.
  const std::string file =
      "\xEF\xBB\xBF# comment\r\n"
      "\r\n"
      "  # indented comment\n"
      "047=dir \"%1\" \\\\ \\t\r\n"
      "96=%1.\\r\\n\\r\\nError %2: %3\n"
      " 152 = Gr\xC3\xBC\xC3\x9F" "e \n"
      "Name=de\n"
      "LangId=0x0407\n"
      "CodePage=1252";  // no final line break, and after the texts
  const TLanguageText language = ParseLanguageText(file, "de.txt");
  EXPECT_EQ(language.Name, "de");
  EXPECT_EQ(language.LangId, 0x0407u);
  EXPECT_EQ(language.CodePage, 1252u);
  // Texts always has one slot per message, whether or not the file sets it.
  ASSERT_EQ(language.Texts.size(), size_t(kLoaderMessageCount));
  EXPECT_EQ(language.Texts[47], "dir \"%1\" \\ \t");
  EXPECT_EQ(language.Texts[96], "%1.\r\n\r\nError %2: %3");
  // The key is trimmed, but the value keeps its leading and trailing blanks, and its letters are
  // already converted to code page 1252.
  EXPECT_EQ(language.Texts[152], " Gr\xFC\xDF" "e ");  // the value keeps its blanks
  // Messages the file does not set stay empty.
  EXPECT_EQ(language.Texts[0], "");
  EXPECT_EQ(language.Texts[206], "");
}

TEST(ParseLanguageTextTest, NamesTheLineOfTheFirstFault) {
  const std::string header = "Name=en\nLangId=1033\nCodePage=0\n";
  struct TCase {
    std::string File;
    const char* Error;
  };
  const TCase cases[] = {
      {header + "5=fine\n5=again\n", "x.txt:5: message 5 is given twice"},
      {header + "207=too far\n", "x.txt:4: message 207 does not exist (0 to 206)"},
      {header + "12=a \\q\n", "x.txt:4: unknown escape \\q"},
      {header + "12=a \\\n", "x.txt:4: a backslash ends the line (write \\\\ for one backslash)"},
      {header + "just text\n", "x.txt:4: expected KEY=VALUE"},
      {header + "Title=x\n", "x.txt:4: unknown key \"Title\""},
      {header + "1234=x\n", "x.txt:4: unknown key \"1234\""},
      {header + "\n\n8=caf\xC3\xA9\n", "x.txt:6: U+00E9 \"\xC3\xA9\" cannot be written in code page 0 (ASCII only)"},
      {header + std::string("9=a\0b\n", 6), "x.txt:4: the line holds a NUL byte"},
      {header + "Name=fr\n", "x.txt:4: Name is given twice"},
      {"Name=\n", "x.txt:1: Name is empty"},
      {"Name=ja\nLangId=0x411\nCodePage=437\n",
       "x.txt:3: code page 437 is not supported (0, 874, 932, 936, 949, 950 or 1250 to 1258)"},
      {"Name=ja\nLangId=0x1G\n", "x.txt:2: LangId is not a number: 0x1G"},
      {"Name=ja\nLangId=0x100000000\n", "x.txt:2: LangId does not fit 32 bits"},
      {"LangId=1\nCodePage=0\n", "x.txt: Name is missing"},
      {"Name=x\nCodePage=0\n", "x.txt: LangId is missing"},
      {"Name=x\nLangId=1\n", "x.txt: CodePage is missing"},
      {"Name=\xE2\x82\xAC\nLangId=1\nCodePage=0\n", "x.txt:1: U+20AC \"\xE2\x82\xAC\" cannot be written in code page 0 (ASCII only)"},
  };
  // Each file must be refused with exactly its message. A file that parses without error is
  // recorded as a failure, and the loop then moves on.
  for (const auto& c : cases) {
    try {
      ParseLanguageText(c.File, "x.txt");
      ADD_FAILURE() << c.Error << ": accepted";
    } catch (const EBuildError& e) {
      EXPECT_STREQ(e.what(), c.Error);
    }
  }
  // A path that cannot be read raises the same error type as a faulty line.
  EXPECT_THROW(ReadLanguageFile(LanguagesDir() + "/no-such-language.txt"), EBuildError);
}

// The loader shows only these ten; every shipped language translates them
// all and leaves the others empty.
const std::map<int, std::string> kEnglishTexts = {
    {MsgDirCreateFailed, "Setup was unable to create the directory \"%1\""},
    {MsgRestartFailed, "Setup was unable to restart the computer. Please do this manually."},
    {MsgErrorCaption, "Error"},
    {MsgTooManyFilesInDir, "Unable to create a file in the directory \"%1\" because it contains too many files"},
    {MsgWin32ErrorFormat, "%1.\r\n\r\nError %2: %3"},
    {MsgTempFileCreateFailed, "Unable to create a temporary file. Setup aborted"},
    {MsgTempExecFailed, "Unable to execute file in the temporary directory. Setup aborted"},
    {MsgAppTitle, "Setup"},
    {MsgDataCorrupt, "The setup files are corrupted. Please obtain a new copy of the program."},
    {MsgStartupPrompt, "This will install %1. Do you wish to continue?"},
};

// Loads the file's message data the way the loader does.
void LoadShipped(const TLanguageText& language) {
  // The file goes through the same message-data step as a build, so the test sees the bytes a
  // setup would carry.
  const TLanguageSpec built = MakeLanguageSpec(language);
  // LoadLoaderMessages fills the shared LoaderMessages table, so each test clears it before
  // returning.
  LoadLoaderMessages(built.MessageData.data(), built.MessageData.size());
}

TEST(ShippedLanguagesTest, EnglishHasExactlyTheLoadersTexts) {
  const TLanguageText english = ReadLanguageFile(LanguagesDir() + "/en.txt");
  EXPECT_EQ(english.Name, "en");
  EXPECT_EQ(english.LangId, 0x0409u);
  EXPECT_EQ(english.CodePage, 0u);
  LoadShipped(english);
  // Every message id is checked: ids in kEnglishTexts must match exactly, and every other id must
  // be empty.
  for (int i = 0; i < kLoaderMessageCount; ++i) {
    const auto known = kEnglishTexts.find(i);
    EXPECT_EQ(LoaderMessages[size_t(i)], known == kEnglishTexts.end() ? "" : known->second) << i;
  }
  // The shared table is cleared so that the next test starts from empty loader messages.
  ClearLoaderMessages();
}

TEST(ShippedLanguagesTest, GermanTranslatesEveryUsedText) {
  const TLanguageText german = ReadLanguageFile(LanguagesDir() + "/de.txt");
  EXPECT_EQ(german.Name, "de");
  EXPECT_EQ(german.LangId, 0x0407u);
  EXPECT_EQ(german.CodePage, 1252u);
  LoadShipped(german);
  for (int i = 0; i < kLoaderMessageCount; ++i) {
    const auto known = kEnglishTexts.find(i);
    if (known == kEnglishTexts.end()) {
      EXPECT_EQ(LoaderMessages[size_t(i)], "") << i;
      continue;
    }
    // Each argument the loader passes must still have its place.
    for (const char* reference : {"%1", "%2", "%3"}) {
      EXPECT_EQ(LoaderMessages[size_t(i)].find(reference) == std::string::npos,
                known->second.find(reference) == std::string::npos)
          << i << " " << reference;
    }
  }
  // These compare stored bytes, so they pin the 1252 encoding of the German letters and quotes.
  EXPECT_EQ(LoaderMessages[MsgErrorCaption], "Fehler");
  EXPECT_EQ(LoaderMessages[MsgDataCorrupt],
            "Die Setup-Dateien sind besch\xE4" "digt. Bitte besorgen Sie sich eine neue Kopie des Programms.");
  EXPECT_EQ(LoaderMessages[MsgDirCreateFailed], "Setup konnte das Verzeichnis \x84%1\x93 nicht erstellen");
  ClearLoaderMessages();
}

}  // namespace
}  // namespace vell
