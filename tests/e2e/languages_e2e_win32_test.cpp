// The language the loader picks and shows under the user-interface language
// and ANSI code page that Wine takes from the locale (LC_ALL, or LC_CTYPE
// and LC_MESSAGES apart): one run of this program per locale
// (tests/CMakeLists.txt). The boxes are read back from the real dialogs as
// UTF-16, and so compared with the language's texts whatever the system's
// code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/loader_messages.h"
#include "setupdata/messages.h"
#include "tests/e2e/setup_harness_win32.h"
#include "tests/support/stand_in_engine_win32.h"
#include "tests/support/temp_dir_win32.h"
#include "toolkit/texts/ansi_encoding.h"

namespace vell::testing {
namespace {

// The setup an author would ship to these users: English first, then
// Japanese, Russian and Simplified Chinese; detection by the
// user-interface language.
const char* const kLanguageFiles[] = {"en", "ja", "ru", "zh-cn"};

TSetupSpec FourLanguages(const std::string& titleUtf8, uint32_t titleCodePage) {
  TSetupSpec wanted;
  wanted.LangDetectMode = 0;
  wanted.InstallTitle = EncodeAnsi(titleUtf8, titleCodePage);
  wanted.Languages.clear();
  for (const char* file : kLanguageFiles) wanted.Languages.push_back(ShippedLanguageSpec(file));
  return wanted;
}

// The startup prompt of language `file` with `titleUtf8` filled in.
std::string Prompt(const char* file, const std::string& titleUtf8) {
  return SubstituteArgs(ShownText(ShippedLanguage(file), MsgStartupPrompt), {titleUtf8});
}

// The session's system: its user-interface language and ANSI code page.
bool IsSystem(LANGID uiLanguage, UINT codePage) {
  return GetUserDefaultUILanguage() == uiLanguage && GetACP() == codePage;
}

// The names of the shipped language files, English first: a setup falls
// back to its first language.
std::vector<std::string> ShippedLanguageNames() {
  std::vector<std::string> names = {"en"};
  ForEachEntry(WidePath(WinePath(VELL_LANGUAGES_DIR)), [&](const std::wstring& file, DWORD) {
    const size_t dot = file.size() >= 4 ? file.size() - 4 : 0;
    if (file.compare(dot, std::wstring::npos, L".txt") != 0 || file == L"en.txt") return;
    names.push_back(std::string(file.begin(), file.begin() + ptrdiff_t(dot)));  // the names are ASCII
  });
  return names;
}

// Every shipped language in one setup, detection by the user-interface
// language, and a title in code page `titleCodePage`.
TSetupSpec AllLanguages(const std::string& titleUtf8, uint32_t titleCodePage) {
  TSetupSpec wanted;
  wanted.LangDetectMode = 0;
  wanted.InstallTitle = EncodeAnsi(titleUtf8, titleCodePage);
  wanted.Languages.clear();
  for (const std::string& name : ShippedLanguageNames()) wanted.Languages.push_back(ShippedLanguageSpec(name));
  EXPECT_GE(wanted.Languages.size(), 42u) << "the shipped languages in " << VELL_LANGUAGES_DIR;
  return wanted;
}

// What a box of a language written right to left adds to its style.
constexpr UINT kRightToLeft = MB_RTLREADING | MB_RIGHT;

using SystemLanguage = SetupTest;

// The system's language among all shipped languages: its prompt is the
// language file's text with the title, stored in the language's code page,
// filled in, and a language written right to left asks for right-to-left
// reading. A UTF-8 system shows any language it can convert.
TEST_F(SystemLanguage, DetectionPicksTheLanguageOfTheSystem) {
  struct TSystem {
    LANGID UiLanguage;
    UINT CodePage;
    const char* File;  // the language shown
    const char* TitleUtf8;
    bool RightToLeft;
  };
  const TSystem systems[] = {
      {0x0411, 65001, "ja", "\xE3\x83\x99\xE3\x83\xAB \xE8\xA1\xA8\xE8\xA8\x88\xE7\xAE\x97 1.0", false},  // ベル 表計算
      {0x0419, 65001, "ru", "\xD0\x92\xD0\xB5\xD0\xBB\xD0\xBB 1.0", false},                             // Велл
      {0x0411, 932, "ja", "\xE3\x83\x99\xE3\x83\xAB \xE8\xA1\xA8\xE8\xA8\x88\xE7\xAE\x97 1.0", false},  // ベル 表計算
      {0x0419, 1251, "ru", "\xD0\x92\xD0\xB5\xD0\xBB\xD0\xBB 1.0", false},                             // Велл
      {0x0804, 936, "zh-cn", "\xE7\xBB\xB4\xE5\xB0\x94 1.0", false},                                   // 维尔
      {0x0409, 1252, "en", "Vell 1.0", false},
      // A Japanese user interface on a Western code page: "ja" matches the
      // language but not the code page, and nothing else matches: entry 0.
      {0x0411, 1252, "en", "Vell 1.0", false},
      {0x0401, 1256, "ar", "\xD9\x81\xD9\x8A\xD9\x84 1.0", true},                      // فيل
      {0x040D, 1255, "he", "\xD7\x95\xD7\x95\xD7\x9C 1.0", true},                      // וול
      {0x041E, 874, "th", "\xE0\xB9\x80\xE0\xB8\xA7\xE0\xB8\xA5 1.0", false},        // เวล
      {0x042A, 1258, "vi", "B\xE1\xBA\xA3ng t\xC3\xADnh Vell 1.0", false},              // Bảng tính: ả only as a + hook
  };
  const TSystem* system = nullptr;
  for (const TSystem& s : systems) {
    if (IsSystem(s.UiLanguage, s.CodePage)) system = &s;
  }
  ASSERT_NE(system, nullptr) << "no case for user-interface language " << GetUserDefaultUILanguage()
                             << " with code page " << GetACP();

  const TLanguageText& shown = ShippedLanguage(system->File);
  const TSetupSpec wanted = AllLanguages(system->TitleUtf8, shown.CodePage);
  TSetupRun run = Run(BuildTestSetup(wanted).Bytes, "/exit=5");
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].Caption, ShownText(shown, MsgAppTitle));
  // As stored: 1258 holds ả only as a and a combining hook.
  EXPECT_EQ(run.Boxes[0].Text, Prompt(system->File, DecodeFromCodePage(shown.CodePage, wanted.InstallTitle)));
  EXPECT_TRUE(run.Boxes[0].HasYes);
  EXPECT_TRUE(run.Boxes[0].StyleNoted);
  EXPECT_EQ(run.Boxes[0].Style, MB_YESNO | MB_ICONQUESTION | (system->RightToLeft ? kRightToLeft : 0));
  EXPECT_EQ(run.ExitCode, 5u);
  EXPECT_EQ(run.Report["done"], "yes");
  EXPECT_TRUE(run.TempBaseEntries.empty());
}

// The language decides the direction, whatever the system's: each box of
// a language written right to left asks for right-to-left reading, and
// every other box keeps its style. The built-in text, shown before any
// language, is English.
TEST_F(SystemLanguage, BoxesOfRightToLeftLanguagesReadRightToLeft) {
  TSetupSpec wanted;
  wanted.Languages.clear();
  for (const char* file : {"en", "ja", "ar", "he", "fa"}) wanted.Languages.push_back(ShippedLanguageSpec(file));
  TBuiltSetup setup = BuildTestSetup(wanted);
  setup.Bytes[setup.Layout.EngineBlockOffset + 9 + 4 + 1000] ^= 0x08;
  const struct {
    const char* Name;
    bool RightToLeft;
  } languages[] = {{"en", false}, {"ja", false}, {"ar", true}, {"he", true}, {"fa", true}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.Name);
    const UINT direction = language.RightToLeft ? kRightToLeft : 0;
    const TSetupRun run = Run(setup.Bytes, std::string("/Lang=") + language.Name);
    ASSERT_EQ(run.Boxes.size(), 2u) << "the prompt, then the damaged engine";
    EXPECT_TRUE(run.Boxes[0].StyleNoted && run.Boxes[1].StyleNoted);
    EXPECT_EQ(run.Boxes[0].Style, MB_YESNO | MB_ICONQUESTION | direction);
    EXPECT_EQ(run.Boxes[1].Style, MB_OK | MB_ICONERROR | direction);
    EXPECT_EQ(run.ExitCode, 1u);
  }

  TBuiltSetup damaged = BuildTestSetup(wanted);
  damaged.Bytes[damaged.Layout.TableOffset + 16] ^= 1;  // ContainerSize, under the old CRC
  const TSetupRun run = Run(damaged.Bytes, "/Lang=ar");
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].Text, kBuiltInCorruptText);
  EXPECT_TRUE(run.Boxes[0].StyleNoted);
  EXPECT_EQ(run.Boxes[0].Style, UINT(MB_OK | MB_ICONERROR));

  // Once Arabic is active, the loader's own English text still reads left
  // to right, and a system failure, told in message 96, right to left.
  TBuiltSetup tooLarge = BuildTestSetup(wanted);
  TLoaderOffsetTable table = tooLarge.Table;
  table.EngineSize = 0x7FFFFFFFu;
  RewriteOffsetTable(tooLarge, table);
  TSetupSpec notAnEngine = wanted;
  notAnEngine.Engine = std::string(20000, 'x');
  const TLanguageText& ar = ShippedLanguage("ar");
  const struct {
    std::string Bytes;
    std::string Text;
    UINT Direction;
  } failures[] = {
      {tooLarge.Bytes, "Out of memory.", 0},
      {BuildTestSetup(notAnEngine).Bytes, Win32FailureText(ar, MsgTempExecFailed, ERROR_BAD_EXE_FORMAT), kRightToLeft},
  };
  for (const auto& failure : failures) {
    const TSetupRun failed = Run(failure.Bytes, "/Lang=ar");
    ASSERT_EQ(failed.Boxes.size(), 2u) << "the prompt, then the failure";
    EXPECT_EQ(failed.Boxes[1].Text, failure.Text);
    EXPECT_EQ(failed.Boxes[1].Caption, ShownText(ar, MsgErrorCaption));
    EXPECT_TRUE(failed.Boxes[1].StyleNoted);
    EXPECT_EQ(failed.Boxes[1].Style, MB_OK | MB_ICONERROR | failure.Direction);
  }
}

// A name given with /Lang= is taken whatever the code page: the code-page
// rule belongs to detection only. The texts are read in the language's own
// code page, so the user reads them right on every system.
TEST_F(SystemLanguage, LangOptionShowsTheNamedLanguageOnAnyCodePage) {
  const std::string bytes = BuildTestSetup(FourLanguages("Vell 1.0", 0)).Bytes;
  const struct {
    const char* Given;
    const char* File;
  } cases[] = {{"ja", "ja"}, {"JA", "ja"}, {"ru", "ru"}};
  for (const auto& c : cases) {
    const TSetupRun run = Run(bytes, std::string("/Lang=") + c.Given, {IDNO});
    ASSERT_EQ(run.Boxes.size(), 1u) << c.Given;
    EXPECT_EQ(run.Boxes[0].Caption, ShownText(ShippedLanguage(c.File), MsgAppTitle)) << c.Given;
    EXPECT_EQ(run.Boxes[0].Text, Prompt(c.File, "Vell 1.0")) << c.Given;
    EXPECT_EQ(run.ExitCode, 2u);
  }
}

// What a box shows of `utf8` where it reaches the box through the ANSI code
// page: every character that code page lacks becomes a look-alike or '?'.
std::string ThroughAnsiCodePage(const std::string& utf8) {
  const auto convert = [](UINT from, UINT to, const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(size_t(MultiByteToWideChar(from, 0, text.data(), int(text.size()), wide.data(), int(wide.size()))));
    std::string out(wide.size() * 4, '\0');
    out.resize(size_t(WideCharToMultiByte(to, 0, wide.data(), int(wide.size()), out.data(), int(out.size()), nullptr,
                                          nullptr)));
    return out;
  };
  return convert(CP_ACP, CP_UTF8, convert(CP_UTF8, CP_ACP, utf8));
}

// Wine reports the older platform (Windows 98) to a program named in its
// AppDefaults, for as long as the owner lives.
class TOlderPlatformFor {
 public:
  explicit TOlderPlatformFor(const std::string& exeName) : Key("Software\\Wine\\AppDefaults\\" + exeName) {
    HKEY key;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win98"), 6);
    RegCloseKey(key);
  }
  ~TOlderPlatformFor() { RegDeleteKeyA(HKEY_CURRENT_USER, Key.c_str()); }

 private:
  const std::string Key;
};

// The older platform's wide functions are mostly stubs: there the boxes
// and the system's texts take the ANSI path, and a language reads right
// only on a system of its code page.
TEST_F(SystemLanguage, OnTheOlderPlatformBoxesGoThroughTheAnsiCodePage) {
  // A name of this process's own: the sessions of this test run side by
  // side in one prefix, and each removes its key when it ends.
  const std::string name = "setup9x-" + std::to_string(GetCurrentProcessId()) + ".exe";
  SetupPath = Dir / name;
  const TOlderPlatformFor olderPlatform(name);
  const std::string bytes = BuildTestSetup(FourLanguages("Vell 1.0", 0)).Bytes;
  for (const char* file : {"ja", "ru"}) {
    const TSetupRun run = Run(bytes, std::string("/Lang=") + file, {IDNO});
    ASSERT_EQ(run.Boxes.size(), 1u) << file;
    EXPECT_EQ(run.Boxes[0].Caption, ThroughAnsiCodePage(ShownText(ShippedLanguage(file), MsgAppTitle))) << file;
    EXPECT_EQ(run.Boxes[0].Text, ThroughAnsiCodePage(Prompt(file, "Vell 1.0"))) << file;
    EXPECT_EQ(run.ExitCode, 2u);
  }
  // The system's text for an error comes from FormatMessageA there.
  TSetupSpec notAnEngine = FourLanguages("Vell 1.0", 0);
  notAnEngine.StartupOptions = 1;
  notAnEngine.Engine = std::string(20000, 'x');
  const TSetupRun run = Run(BuildTestSetup(notAnEngine).Bytes, "/Lang=ru");
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].Text,
            ThroughAnsiCodePage(Win32FailureText(ShippedLanguage("ru"), MsgTempExecFailed, ERROR_BAD_EXE_FORMAT)));
  EXPECT_EQ(run.ExitCode, 1u);
}

class JapaneseSystem : public SetupTest {
 protected:
  void SetUp() override {
    if (GetACP() != 932) GTEST_SKIP() << "needs code page 932 (LC_ALL=ja_JP.UTF-8)";
  }
};

// "<base>\kq-XXXXX.tmp\<name>.tmp".
bool IsEngineFileIn(const std::string& path, const std::string& base, const std::string& name) {
  const std::string prefix = base + "\\kq-";
  const std::string suffix = ".tmp\\" + name + ".tmp";
  return path.size() == prefix.size() + 5 + suffix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
         path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// 表 is 0x95 0x5C in 932: its second byte is a backslash's. The setup runs
// from a folder so named, under a Japanese name of its own. (TMP stays
// ASCII: Wine's GetEnvironmentVariableA counts a double-byte value in
// characters, not bytes, and so cuts it short.)
TEST_F(JapaneseSystem, RunsFromAFolderWhoseNameEndsInTrailByte5C) {
  const std::string folder = Dir / "\x95\x5C";  // 表
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << GetLastError();
  const std::string setupName = "\x95\x5C\x8E\xA6";  // 表示: a 0x5C inside the name
  SetupPath = folder + "\\" + setupName + ".exe";
  const std::string title = "\xE3\x83\x99\xE3\x83\xAB 1.0";  // ベル
  TSetupSpec wanted = FourLanguages(title, 932);
  const TBuiltSetup setup = BuildTestSetup(wanted);
  const std::string tail = "/exit=0 \x95\x5C";
  const TSetupRun run = Run(setup.Bytes, tail);

  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].Text, Prompt("ja", title));
  std::map<std::string, std::string> report = run.Report;
  ASSERT_EQ(report["done"], "yes");
  const std::string engine = report["exe"];
  EXPECT_TRUE(IsEngineFileIn(engine, TempBase, setupName)) << engine << ": named after the loader";
  EXPECT_EQ(report["handshake.source"], SetupPath);
  EXPECT_EQ(report["cmdline"], "\"" + engine + "\" /SL5=\"$" + report["handshake.window"] + "," +
                                   std::to_string(setup.Table.HeaderOffset) + "," +
                                   std::to_string(setup.Table.FileDataOffset) + "," + SetupPath + "\" " + tail);
  EXPECT_EQ(report["source.open"], "ok");
  EXPECT_EQ(report["source.signature"], "yes");
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_TRUE(run.TempBaseEntries.empty()) << run.TempBaseEntries[0];
}

// Message 149 in the system's language, among all shipped languages, as
// its file writes it: each ends in a full stop of its own script, which
// takes no period after it, on a UTF-8 system too.
TEST_F(SystemLanguage, ADamagedEngineIsMessage149InTheSystemsLanguage) {
  struct TSystem {
    LANGID UiLanguage;
    UINT CodePage;
    const char* File;
    bool RightToLeft;
    const char* Added;  // after the text
  };
  const TSystem systems[] = {
      {0x0411, 932, "ja", false, ""},    {0x0804, 936, "zh-cn", false, ""}, {0x0419, 1251, "ru", false, ""},
      {0x0409, 1252, "en", false, ""},   {0x0401, 1256, "ar", true, ""},    {0x040D, 1255, "he", true, ""},
      {0x042A, 1258, "vi", false, ""},   {0x0411, 65001, "ja", false, ""},  {0x0419, 65001, "ru", false, ""},
      {0x041E, 874, "th", false, "."},  // Thai ends a sentence without a mark
  };
  const TSystem* system = nullptr;
  for (const TSystem& s : systems) {
    if (IsSystem(s.UiLanguage, s.CodePage)) system = &s;
  }
  ASSERT_NE(system, nullptr) << "no case for user-interface language " << GetUserDefaultUILanguage()
                             << " with code page " << GetACP();

  TSetupSpec wanted = AllLanguages("Vell 1.0", 0);
  wanted.StartupOptions = 1;
  TBuiltSetup setup = BuildTestSetup(wanted);
  setup.Bytes[setup.Layout.EngineBlockOffset + 9 + 4 + 1000] ^= 0x08;
  const TSetupRun run = Run(setup.Bytes, "/exit=7");
  const TLanguageText& shown = ShippedLanguage(system->File);
  EXPECT_EQ(run.ExitCode, 1u);
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].Text, ShownText(shown, MsgDataCorrupt) + system->Added);
  EXPECT_EQ(run.Boxes[0].Caption, ShownText(shown, MsgErrorCaption));
  EXPECT_TRUE(run.Boxes[0].StyleNoted);
  EXPECT_EQ(run.Boxes[0].Style, MB_OK | MB_ICONERROR | (system->RightToLeft ? kRightToLeft : 0));
  EXPECT_TRUE(run.Report.empty());
  EXPECT_TRUE(run.TempBaseEntries.empty());
}

}  // namespace
}  // namespace vell::testing
