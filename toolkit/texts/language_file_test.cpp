/*
 * Checks ParseLanguageText in two ways. Inline files test the format and each error message word
 * for word, including the line number it names. The shipped files are read from disk: the folder's
 * .txt files must match kShipped. Each file's texts go through BuildMessageData and
 * LoadLoaderMessages, the way the loader gets them, and are then compared with the English shown
 * texts and their % arguments. Tests that load messages clear the global LoaderMessages
 * afterwards.
 */
#include "toolkit/texts/language_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "base/loader_messages.h"
#include "setupdata/messages.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/texts/ansi_encoding.h"
#include "toolkit/texts/message_writer.h"

namespace vell {
namespace {

// The folder of shipped language files, named by the VELL_LANGUAGES_DIR macro.
std::string LanguagesDir() { return VELL_LANGUAGES_DIR; }

// The texts the loader shows but the tests below do not look at.
const char kOtherShownTexts[] = "66=a\n68=b\n69=c %1\n97=d\n98=e\n148=f\n149=g\n";

// One file exercises a byte order mark, CRLF, an indented comment, a zero-padded key, blanks
// around a key, escapes, header lines after the texts and no final line feed.
TEST(ParseLanguageTextTest, ReadsHeaderTextsAndEscapes) {
  const std::string file =
      "\xEF\xBB\xBF# comment\r\n"
      "\r\n"
      "  # indented comment\n"
      "047=dir \"%1\" \\\\ \\t 100%%\r\n"
      "96=%1.\\r\\n\\r\\nError %2: %3\n"
      " 152 = Gr\xC3\xBC\xC3\x9F" "e \n" +
      std::string(kOtherShownTexts) +
      "Name=de\n"
      "LangId=0x0407\n"
      "NativeName=Deutsch\n"
      "CodePage=1252";  // no final line break, and after the texts
  const TLanguageText language = ParseLanguageText(file, "de.txt");
  EXPECT_EQ(language.Name, "de");
  EXPECT_EQ(language.LangId, 0x0407u);
  EXPECT_EQ(language.CodePage, 1252u);
  EXPECT_EQ(language.NativeName, "Deutsch");
  ASSERT_EQ(language.Texts.size(), size_t(kLoaderMessageCount));
  // %% stays as two characters; the parser checks it but does not collapse it.
  EXPECT_EQ(language.Texts[47], "dir \"%1\" \\ \t 100%%");
  EXPECT_EQ(language.Texts[96], "%1.\r\n\r\nError %2: %3");
  // Each two-byte UTF-8 letter becomes one byte in 1252; the "" break keeps \xDF from taking the e
  // as another hex digit.
  EXPECT_EQ(language.Texts[152], " Gr\xFC\xDF" "e ");  // the value keeps its blanks
  EXPECT_EQ(language.Texts[0], "");
  EXPECT_EQ(language.Texts[206], "");
}

TEST(ParseLanguageTextTest, NamesTheLineOfTheFirstFault) {
  const std::string header = "Name=en\nLangId=1033\nCodePage=0\n";
  struct TCase {
    std::string File;
    const char* Error;
  };
  // Each file stops at its first fault, so most cases lack the shown texts without that being the
  // error. In the empty-152 case the line is 13: 3 header lines, 7 lines of kOtherShownTexts, then
  // 47, 96 and 152. The last case names 66 because the presence check walks kShownTexts in order
  // and 66 is the first entry that is absent.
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
      // A Name that /Lang= can give.
      {"Name=e\\tn\n", "x.txt:1: Name holds a control character (U+0009), which /Lang= cannot give"},
      {"Name=e\tn\n", "x.txt:1: Name holds a control character (U+0009), which /Lang= cannot give"},
      {"Name=en\\n\n", "x.txt:1: Name holds a control character (U+000A), which /Lang= cannot give"},
      {"Name= en\n", "x.txt:1: Name \" en\" begins or ends with a blank, which /Lang= cannot give"},
      {"Name=en \r\n", "x.txt:1: Name \"en \" begins or ends with a blank, which /Lang= cannot give"},
      // UTF-16, with its byte order mark or without, in either byte order.
      {std::string("\xFF\xFEN\0a\0m\0e\0", 10), "x.txt: the file is UTF-16, not UTF-8; save it as UTF-8"},
      {std::string("\xFE\xFF\0N\0a\0m\0e", 10), "x.txt: the file is UTF-16, not UTF-8; save it as UTF-8"},
      {std::string("N\0a\0m\0e\0=\0", 10), "x.txt: the file is UTF-16, not UTF-8; save it as UTF-8"},
      {std::string("\0N\0a\0m\0e\0=", 10), "x.txt: the file is UTF-16, not UTF-8; save it as UTF-8"},
      {"Name=ja\nLangId=0x411\nCodePage=437\n",
       "x.txt:3: code page 437 is not supported (0, 874, 932, 936, 949, 950 or 1250 to 1258)"},
      {"Name=ja\nLangId=0x1G\n", "x.txt:2: LangId is not a number: 0x1G"},
      {"Name=ja\nLangId=0x100000000\n", "x.txt:2: LangId does not fit 32 bits"},
      {"LangId=1\nCodePage=0\n", "x.txt: Name is missing"},
      {"Name=x\nCodePage=0\n", "x.txt: LangId is missing"},
      {"Name=x\nLangId=1\n", "x.txt: CodePage is missing"},
      {"Name=\xE2\x82\xAC\nLangId=1\nCodePage=0\n", "x.txt:1: U+20AC \"\xE2\x82\xAC\" cannot be written in code page 0 (ASCII only)"},
      {header + "NativeName=x\nNativeName=y\n", "x.txt:5: NativeName is given twice"},
      {header + "NativeName=Fran\xC3\xA7" "ais\n", "x.txt:4: NativeName: U+00E7 \"\xC3\xA7\" cannot be written in code page 0 (ASCII only)"},
      // A % begins an argument or a percent sign, in every text.
      {header + "5=50%x\n", "x.txt:4: message 5: unknown sequence \"%x\" (%1 to %9 are arguments, %% is a percent sign)"},
      {header + "5=%0\n", "x.txt:4: message 5: unknown sequence \"%0\" (%1 to %9 are arguments, %% is a percent sign)"},
      {header + "5=100 %\n", "x.txt:4: message 5: a lone % ends the text (write %% for a percent sign)"},
      {header + "5=%\xC3\xA9\n", "x.txt:4: message 5: unknown sequence \"%\xC3\xA9\" (%1 to %9 are arguments, %% is a percent sign)"},
      // A text the loader shows takes only the arguments it passes.
      {header + "152=Install %1 into %2?\n",
       "x.txt:4: message 152 (text of the startup prompt) uses %2, which the loader never fills (it passes %1)"},
      {header + "96=%1 %4\n", "x.txt:4: message 96 (text of every system error) uses %4, which the loader never fills "
                               "(it passes %1 %2 %3)"},
      {header + "149=Damaged %1\n", "x.txt:4: message 149 (text when the setup files are damaged) uses %1, which the "
                                     "loader never fills (it passes no arguments; write %% for a percent sign)"},
      // Each text the loader shows is there, and not empty.
      {header + kOtherShownTexts + "47=a\n96=b\n", "x.txt: message 152 (text of the startup prompt) is missing; the loader shows it"},
      {header + kOtherShownTexts + "47=a\n96=b\n152=\n", "x.txt:13: message 152 (text of the startup prompt) is empty; the loader shows it"},
      {header + "47=a\n96=b\n152=c\n", "x.txt: message 66 (box text when Windows cannot be restarted) is missing; the loader shows it"},
  };
  // A file that parses counts as a failure too, reported with the error it should have raised.
  for (const auto& c : cases) {
    try {
      ParseLanguageText(c.File, "x.txt");
      ADD_FAILURE() << c.Error << ": accepted";
    } catch (const EBuildError& e) {
      EXPECT_STREQ(e.what(), c.Error);
    }
  }
  // A file that does not exist is refused when it is opened, before any parsing.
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
  // Runs the loader's own reader over the writer's output, so the tests see the texts exactly as
  // the loader keeps them in LoaderMessages.
  const std::string data = BuildMessageData(language.Texts);
  LoadLoaderMessages(data.data(), data.size());
}

// English is the reference: code page 0 and exactly the ten texts of kEnglishTexts.
TEST(ShippedLanguagesTest, EnglishHasExactlyTheLoadersTexts) {
  const TLanguageText english = ReadLanguageFile(LanguagesDir() + "/en.txt");
  EXPECT_EQ(english.Name, "en");
  EXPECT_EQ(english.LangId, 0x0409u);
  EXPECT_EQ(english.CodePage, 0u);
  LoadShipped(english);
  // Every message outside the ten must be empty, and each of the ten must match English word for
  // word.
  for (int i = 0; i < kLoaderMessageCount; ++i) {
    const auto known = kEnglishTexts.find(i);
    EXPECT_EQ(LoaderMessages[size_t(i)], known == kEnglishTexts.end() ? "" : known->second) << i;
  }
  // LoaderMessages is global; clearing it keeps one test's texts out of the next.
  ClearLoaderMessages();
}

// Every file of the folder, with the Windows language identifier and ANSI
// code page of its language.
struct TShipped {
  const char* File;
  const char* Name;
  uint32_t LangId;
  uint32_t CodePage;
};
// For some entries Name differs in case from the file name, as with pt-br.txt and pt-BR; LangId
// and CodePage are what the file's header must give.
const TShipped kShipped[] = {
    {"en.txt", "en", 0x0409, 0},        {"de.txt", "de", 0x0407, 1252},       {"fr.txt", "fr", 0x040C, 1252},
    {"es.txt", "es", 0x0C0A, 1252},     {"it.txt", "it", 0x0410, 1252},       {"nl.txt", "nl", 0x0413, 1252},
    {"pt-br.txt", "pt-BR", 0x0416, 1252}, {"pl.txt", "pl", 0x0415, 1250},     {"cs.txt", "cs", 0x0405, 1250},
    {"ru.txt", "ru", 0x0419, 1251},     {"uk.txt", "uk", 0x0422, 1251},       {"tr.txt", "tr", 0x041F, 1254},
    {"el.txt", "el", 0x0408, 1253},     {"ja.txt", "ja", 0x0411, 932},        {"zh-cn.txt", "zh-CN", 0x0804, 936},
    {"zh-tw.txt", "zh-TW", 0x0404, 950}, {"ko.txt", "ko", 0x0412, 949},     {"ar.txt", "ar", 0x0401, 1256},
    {"he.txt", "he", 0x040D, 1255},     {"fa.txt", "fa", 0x0429, 1256},       {"th.txt", "th", 0x041E, 874},
    {"vi.txt", "vi", 0x042A, 1258},     {"id.txt", "id", 0x0421, 1252},       {"ms.txt", "ms", 0x043E, 1252},
    {"pt-pt.txt", "pt-PT", 0x0816, 1252}, {"ro.txt", "ro", 0x0418, 1250},     {"hu.txt", "hu", 0x040E, 1250},
    {"sk.txt", "sk", 0x041B, 1250},     {"sl.txt", "sl", 0x0424, 1250},       {"hr.txt", "hr", 0x041A, 1250},
    {"sr-latn.txt", "sr-Latn", 0x241A, 1250}, {"sv.txt", "sv", 0x041D, 1252}, {"da.txt", "da", 0x0406, 1252},
    {"fi.txt", "fi", 0x040B, 1252},     {"nb.txt", "nb", 0x0414, 1252},       {"bg.txt", "bg", 0x0402, 1251},
    {"et.txt", "et", 0x0425, 1257},     {"lv.txt", "lv", 0x0426, 1257},       {"lt.txt", "lt", 0x0427, 1257},
    {"ca.txt", "ca", 0x0403, 1252},     {"eu.txt", "eu", 0x042D, 1252},       {"gl.txt", "gl", 0x0456, 1252},
};

// Compared as sets both ways: a .txt file in the folder without an entry fails, and so does an
// entry without its file.
TEST(ShippedLanguagesTest, EveryFileIsListed) {
  std::set<std::string> listed;
  for (const TShipped& s : kShipped) listed.insert(s.File);
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(LanguagesDir())) {
    if (entry.path().extension() == ".txt") present.insert(entry.path().filename().string());
  }
  EXPECT_EQ(present, listed);
}

TEST(ShippedLanguagesTest, EachTranslatesTheLoadersTextsInItsCodePage) {
  for (const TShipped& s : kShipped) {
    SCOPED_TRACE(s.File);
    const TLanguageText language = ReadLanguageFile(LanguagesDir() + "/" + s.File);
    EXPECT_EQ(language.Name, s.Name);
    EXPECT_EQ(language.LangId, s.LangId);
    EXPECT_EQ(language.CodePage, s.CodePage);
    EXPECT_NE(language.NativeName, "");  // for 'vellpack languages'
    LoadShipped(language);
    for (int i = 0; i < kLoaderMessageCount; ++i) {
      const std::string& text = LoaderMessages[size_t(i)];
      const auto english = kEnglishTexts.find(i);
      if (english == kEnglishTexts.end()) {
        EXPECT_EQ(text, "") << i;
        continue;
      }
      EXPECT_NE(text, "") << i;
      // Each argument the loader passes must still have its place.
      for (const char* reference : {"%1", "%2", "%3"}) {
        // Whether each of %1, %2 and %3 appears must match English, so a translation may neither
        // drop an argument nor add one; English uses no higher ones.
        EXPECT_EQ(text.find(reference) == std::string::npos, english->second.find(reference) == std::string::npos)
            << i << " " << reference;
      }
    }
    // Message 96 puts the full stop after these.
    for (const int i : {MsgDirCreateFailed, MsgTempFileCreateFailed, MsgTempExecFailed}) {
      // Decoded back to UTF-8 first, so both stops are compared as UTF-8 whatever the code page.
      const std::string text = DecodeFromCodePage(s.CodePage, LoaderMessages[size_t(i)]);
      for (const std::string stop : {".", "\xE3\x80\x82"}) {  // and the ideographic full stop
        // The size check comes first because compare throws when its start position lies beyond
        // the string.
        EXPECT_FALSE(text.size() >= stop.size() && text.compare(text.size() - stop.size(), stop.size(), stop) == 0)
            << i << ": " << text;
      }
    }
    ClearLoaderMessages();
  }
  // The code page's own bytes, where they differ from Latin-1.
  const TLanguageText german = ReadLanguageFile(LanguagesDir() + "/de.txt");
  EXPECT_EQ(german.Texts[MsgDirCreateFailed], "Setup konnte den Ordner \x84%1\x93 nicht erstellen");
  const TLanguageText japanese = ReadLanguageFile(LanguagesDir() + "/ja.txt");
  // Three characters, six bytes: each is a two-byte character of 932.
  EXPECT_EQ(japanese.Texts[MsgErrorCaption], "\x83\x47\x83\x89\x81\x5B");  // エラー
}

}  // namespace
}  // namespace vell
