// Setups started the way Explorer starts them (the wide API) from folders
// and under names whose characters the ANSI code page may lack, and with
// TMP and TEMP in such a folder: one run of this program per code page
// (1252, 1251 and 932; tests/CMakeLists.txt). The stand-in engine opens the
// setup by the name it was given and looks for the setup data there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/setup_harness_win32.h"

namespace vell::testing {
namespace {

struct TPathCase {
  const char* Name;
  UINT CodePage;  // the session's code page that the case needs; 0: any
  // Below the test's directory, "\"-separated; empty: that directory.
  std::wstring Folder;
  std::wstring SetupName;
  // TMP and TEMP below the test's directory; empty: the harness's own.
  std::wstring TempFolder;
  // The folder in which the loader makes its temporary directory, after
  // the test's directory and "\"; null: the short form of TempFolder.
  const char* TempUsed;
  // The setup's name as the engine must receive it, after the test's
  // directory and "\", in the code page's bytes; null: the short form of
  // the whole name.
  const char* Received;
};

const std::wstring kCyrillic = L"\x0414\x043C\x0438\x0442\x0440\x0438\x0439";  // Дмитрий
const std::wstring kGreek = L"\x0395\x03BB\x03BB\x03B7\x03BD\x03B9\x03BA\x03AC";    // Ελληνικά
// 表 is 0x95 0x5C in code page 932: its second byte is a backslash's.
const std::wstring kHyo40(40, L'\x8868');
const std::string kHyo40Ansi = [] {
  std::string s;
  for (int i = 0; i < 40; ++i) s += "\x95\x5C";
  return s;
}();

const TPathCase kCases[] = {
    {"an ASCII path", 0, L"setup folder", L"setup.exe", L"", "", "setup folder\\setup.exe"},
    {"a Cyrillic folder on code page 1252", 1252, kCyrillic, L"setup.exe", L"", "", nullptr},
    {"a Cyrillic folder on code page 1251", 1251, kCyrillic, L"setup.exe", L"", "",
     "\xC4\xEC\xE8\xF2\xF0\xE8\xE9\\setup.exe"},
    {"a Japanese setup name on code page 1251", 1251, L"japanese",
     L"\x30BB\x30C3\x30C8\x30A2\x30C3\x30D7.exe", L"", "", nullptr},  // セットアップ.exe
    {"TMP and TEMP in a Greek folder on code page 1252", 1252, L"greek tmp", L"setup.exe", kGreek, nullptr,
     "greek tmp\\setup.exe"},
    {"the folder 表 on code page 932", 932, L"\x8868", L"\x8868\x793A.exe", L"", "",
     "\x95\x5C\\\x95\x5C\x8E\xA6.exe"},  // 表\表示.exe
    {"TMP and TEMP in the folder 表表 on code page 932", 932, L"tmp 932", L"setup.exe", L"\x8868\x8868",
     "\x95\x5C\x95\x5C", "tmp 932\\setup.exe"},
    // Under 260 characters, which Wine can start, but over 260 bytes.
    {"a name of more than 260 bytes on code page 932", 932, kHyo40 + L"\\" + kHyo40 + L"\\" + kHyo40,
     L"setup.exe", L"", "", nullptr},
};

// The short form of an existing path, which Wine makes of ASCII.
std::string ShortAsciiForm(const std::wstring& path) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  std::string ascii;
  for (DWORD i = 0; i < n && n < MAX_PATH; ++i) {
    if (buffer[i] >= 0x80) return "(short form not ASCII)";
    ascii += char(buffer[i]);
  }
  return ascii;
}

// Each folder of `relative` below `dir`, outermost first.
void MakeFolders(const std::wstring& dir, const std::wstring& relative) {
  for (size_t end = 0; end != std::wstring::npos;) {
    end = relative.find(L'\\', end + 1);
    const std::wstring folder = dir + L"\\" + relative.substr(0, end);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        << GetLastError();
  }
}

// Bytes outside printable ASCII as \xNN.
std::string Escaped(const std::string& bytes) {
  std::string text;
  for (char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(c)));
    text += uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F ? std::string(1, c) : hex;
  }
  return text;
}

using SetupPaths = SetupTest;

TEST_F(SetupPaths, TheEngineOpensTheSetupByTheNameItReceives) {
  TSetupSpec wanted;
  wanted.StartupOptions = 1;  // no prompt
  const std::string bytes = BuildTestSetup(wanted).Bytes;
  int ran = 0;
  for (const TPathCase& c : kCases) {
    if (c.CodePage != 0 && c.CodePage != GetACP()) continue;
    SCOPED_TRACE(c.Name);
    ++ran;
    TRunOptions options;
    const std::wstring folder = c.Folder.empty() ? WidePath(Dir.path()) : Dir / c.Folder;
    if (!c.Folder.empty()) MakeFolders(WidePath(Dir.path()), c.Folder);
    options.WideSetupPath = folder + L"\\" + c.SetupName;
    std::string tempBase = TempBase;
    if (!c.TempFolder.empty()) {
      options.WideTempBase = Dir / c.TempFolder;
      ASSERT_TRUE(CreateDirectoryW(options.WideTempBase.c_str(), nullptr));
      tempBase = c.TempUsed ? Dir / c.TempUsed : ShortAsciiForm(options.WideTempBase);
    }
    TSetupRun run = Run(bytes, "/exit=7", options);

    EXPECT_TRUE(run.Boxes.empty()) << run.Boxes[0].Text;
    EXPECT_EQ(run.ExitCode, 7u);
    EXPECT_EQ(run.Report["done"], "yes");
    const std::string received = run.Report["handshake.source"];
    EXPECT_EQ(received, c.Received ? Dir.path() + "\\" + c.Received : ShortAsciiForm(options.WideSetupPath));
    EXPECT_LT(received.size(), size_t(MAX_PATH));
    EXPECT_EQ(run.Report["source.open"], "ok");
    EXPECT_EQ(run.Report["source.signature"], "yes");
    // The engine's command line begins with its file's name as the loader
    // gave it. (Its own module name is the long one, whose "?" the ANSI
    // functions cannot open.)
    const std::string engineDir = "\"" + tempBase + "\\kq-";
    EXPECT_EQ(run.Report["cmdline"].compare(0, engineDir.size(), engineDir), 0) << run.Report["cmdline"];
    EXPECT_TRUE(run.TempBaseEntries.empty()) << run.TempBaseEntries[0];
    const std::string& cmdline = run.Report["cmdline"];
    std::printf("[ received ] %s: %s (engine %s)\n", c.Name, Escaped(received).c_str(),
                Escaped(cmdline.substr(0, cmdline.find('"', 1) + 1)).c_str());
  }
  EXPECT_GT(ran, 1) << "no case for code page " << GetACP();
}

}  // namespace
}  // namespace vell::testing
