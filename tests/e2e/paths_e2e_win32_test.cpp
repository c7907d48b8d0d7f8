// Setups started the way Explorer starts them (the wide API) from folders
// and under names whose characters the ANSI code page may lack, and with
// TMP and TEMP in such a folder: one run of this program per code page
// (1252, 1251, 932 and UTF-8; tests/CMakeLists.txt). The stand-in engine
// opens the setup by the name it was given and looks for the setup data
// there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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
  // The components, as paths below the test's directory, that the loader
  // gives by their short names; every other one keeps its own name.
  std::vector<std::wstring> ShortNamed;
  // 260 bytes or more: every folder, the test's directory's too, takes its
  // short name, and the setup keeps its own.
  bool TooLong = false;
};

const std::wstring kCyrillic = L"\x0414\x043C\x0438\x0442\x0440\x0438\x0439";  // Дмитрий
const std::wstring kGreek = L"\x0395\x03BB\x03BB\x03B7\x03BD\x03B9\x03BA\x03AC";    // Ελληνικά
const std::wstring kJapaneseName = L"\x30BB\x30C3\x30C8\x30A2\x30C3\x30D7.exe";  // セットアップ.exe
// 表 is 0x95 0x5C in code page 932: its second byte is a backslash's.
const std::wstring kHyo40(40, L'\x8868');
const std::wstring kHyo3x40 = kHyo40 + L"\\" + kHyo40 + L"\\" + kHyo40;

const TPathCase kCases[] = {
    {"an ASCII path", 0, L"setup folder", L"setup.exe", L"", {}},
    {"a Cyrillic folder on code page 1252", 1252, kCyrillic, L"Example Setup.exe", L"", {kCyrillic}},
    {"a Cyrillic folder on code page 1251", 1251, kCyrillic, L"Example Setup.exe", L"", {}},
    {"a Japanese setup name on code page 1251", 1251, L"japanese", kJapaneseName, L"",
     {L"japanese\\" + kJapaneseName}},
    {"TMP and TEMP in a Greek folder on code page 1252", 1252, L"greek tmp", L"setup.exe", kGreek, {kGreek}},
    {"the folder 表 on code page 932", 932, L"\x8868", L"\x8868\x793A.exe", L"", {}},  // 表\表示.exe
    {"TMP and TEMP in the folder 表表 on code page 932", 932, L"tmp 932", L"setup.exe", L"\x8868\x8868", {}},
    // Under 260 characters, which Wine can start, but over 260 bytes.
    {"a name of more than 260 bytes on code page 932", 932, kHyo3x40, L"setup.exe", L"", {}, true},
    {"a Cyrillic folder on the UTF-8 code page", CP_UTF8, kCyrillic, L"Example Setup.exe", L"", {}},
    {"a Japanese setup name on the UTF-8 code page", CP_UTF8, L"japanese", kJapaneseName, L"", {}},
    {"TMP and TEMP in a Greek folder on the UTF-8 code page", CP_UTF8, L"greek tmp", L"setup.exe", kGreek, {}},
    {"a name of more than 260 bytes on the UTF-8 code page", CP_UTF8, kHyo3x40, L"setup.exe", L"", {}, true},
};

std::string Ansi(const std::wstring& wide) {
  std::string bytes(wide.size() * 4, '\0');
  bytes.resize(size_t(
      WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), bytes.data(), int(bytes.size()), nullptr, nullptr)));
  return bytes;
}

// The short form of an existing path, which Wine makes of ASCII.
std::wstring ShortForm(const std::wstring& path) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"(no short form)";
  return std::wstring(buffer, n);
}

std::wstring ShortName(const std::wstring& path) {
  const std::wstring shortPath = ShortForm(path);
  return shortPath.substr(shortPath.rfind(L'\\') + 1);
}

// `relative` below `dir` with the short names of `shortNamed` put in;
// the components in UTF-16.
std::vector<std::wstring> ExpectedComponents(const std::wstring& dir, const std::wstring& relative,
                                             const std::vector<std::wstring>& shortNamed) {
  std::vector<std::wstring> components;
  for (size_t begin = 0; begin <= relative.size();) {
    size_t end = relative.find(L'\\', begin);
    if (end == std::wstring::npos) end = relative.size();
    const std::wstring prefix = relative.substr(0, end);
    bool isShort = false;
    for (const std::wstring& s : shortNamed) isShort = isShort || s == prefix;
    components.push_back(isShort ? ShortName(dir + L"\\" + prefix) : relative.substr(begin, end - begin));
    begin = end + 1;
  }
  return components;
}

std::string Joined(const std::vector<std::wstring>& components) {
  std::wstring path;
  for (const std::wstring& c : components) path += (path.empty() ? L"" : L"\\") + c;
  return Ansi(path);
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
  const std::wstring dir = WidePath(Dir.path());
  int ran = 0;
  for (const TPathCase& c : kCases) {
    if (c.CodePage != 0 && c.CodePage != GetACP()) continue;
    SCOPED_TRACE(c.Name);
    ++ran;
    TRunOptions options;
    const std::wstring relative = c.Folder.empty() ? c.SetupName : c.Folder + L"\\" + c.SetupName;
    if (!c.Folder.empty()) MakeFolders(dir, c.Folder);
    options.WideSetupPath = dir + L"\\" + relative;
    std::string tempBase = TempBase;
    if (!c.TempFolder.empty()) {
      options.WideTempBase = dir + L"\\" + c.TempFolder;
      ASSERT_TRUE(CreateDirectoryW(options.WideTempBase.c_str(), nullptr));
      tempBase = Dir.path() + "\\" + Joined(ExpectedComponents(dir, c.TempFolder, c.ShortNamed));
    }
    TSetupRun run = Run(bytes, "/exit=7", options);
    const std::vector<std::wstring> components = ExpectedComponents(dir, relative, c.ShortNamed);

    EXPECT_TRUE(run.Boxes.empty()) << run.Boxes[0].Text;
    EXPECT_EQ(run.ExitCode, 7u);
    EXPECT_EQ(run.Report["done"], "yes");
    const std::string received = run.Report["handshake.source"];
    if (c.TooLong)
      EXPECT_EQ(received, Ansi(ShortForm(dir + L"\\" + c.Folder)) + "\\" + Ansi(c.SetupName));
    else
      EXPECT_EQ(received, Dir.path() + "\\" + Joined(components));
    EXPECT_LT(received.size(), size_t(MAX_PATH));
    EXPECT_EQ(run.Report["source.open"], "ok");
    EXPECT_EQ(run.Report["source.signature"], "yes");
    // The engine's command line begins with its file's name as the loader
    // gave it: the setup's name with ".tmp" for its extension. (Its own
    // module name is the long one, whose "?" the ANSI functions cannot
    // open.)
    const std::wstring& name = components.back();
    const std::string engine = "\"" + tempBase + "\\kq-XXXXX.tmp\\" + Ansi(name.substr(0, name.rfind(L'.'))) + ".tmp\"";
    std::string cmdline = run.Report["cmdline"];
    if (cmdline.size() > tempBase.size() + 10) cmdline.replace(tempBase.size() + 5, 5, "XXXXX");
    EXPECT_EQ(cmdline.substr(0, engine.size()), engine) << run.Report["cmdline"];
    EXPECT_TRUE(run.TempBaseEntries.empty()) << run.TempBaseEntries[0];
    std::printf("[ received ] %s: %s (engine %s)\n", c.Name, Escaped(received).c_str(),
                Escaped(cmdline.substr(0, cmdline.find('"', 1) + 1)).c_str());
  }
  EXPECT_GT(ran, 1) << "no case for code page " << GetACP();
}

}  // namespace
}  // namespace vell::testing
