/*
 * Tests ExactAnsiPath against a test system for the Latin-1 code page. Its short names come from a
 * map keyed by component, and its short-name behaviour is set by a mode. The cases cover paths
 * held exactly, components that must take their short names, refused look-alikes, server roots,
 * and paths too long for kMaxAnsiPath.
 */
#include "sysutil/ansi_path.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/latin1_ansi_paths.h"

namespace vell {
namespace {

using testing::snFails;
using testing::snKept;
using testing::snLongName;
using testing::TShortNames;

// The short names of `names` on a volume of the mode.
testing::TLatin1AnsiPaths Volume(TShortNames mode, std::map<std::wstring, std::wstring> names) {
  // A component absent from the map acts as its own short name.
  return testing::TLatin1AnsiPaths(mode, [names](const std::wstring& component) {
    const auto found = names.find(component);
    return found == names.end() ? component : found->second;
  });
}

const std::wstring kCyrillic = L"\u0414\u043C\u0438\u0442\u0440\u0438\u0439";  // Дмитрий
const std::wstring kMacron = L"\u0101";  // ā, whose best fit is "a"
const std::wstring kLong(100, L'x');
const std::wstring kLonger(150, L'y');
// "C:\\setups\\" plus this 254-character name makes 264 bytes. Shortening the folders changes
// nothing, so the name itself takes NNNNNN~1.EXE.
const std::wstring kLongName = std::wstring(250, L'n') + L".exe";

// Widens each code unit to one byte; this is exact only for the ASCII strings it is given here.
std::string Ansi(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(ExactAnsiPath, ShortensOnlyWhatNeedsItAndRefusesLookAlikes) {
  const std::map<std::wstring, std::wstring> names = {
      {kCyrillic, L"D8F2~1"}, {kMacron, L"A~1"}, {kLong, L"XXXXXX~1"}, {kLonger, L"YYYYYY~1"}, {kLongName, L"NNNNNN~1.EXE"}};
  // 3 + 3 * 101 + 17 = 323 bytes, at least kMaxAnsiPath. With short folders it is 3 + 3 * 9 + 17 =
  // 47. In the server case, the first four components (two empty ones, the server and the share)
  // stay long; only the 150-character folder shortens, bringing 364 bytes down to 222.
  const std::wstring longFolders = L"C:\\" + kLong + L"\\" + kLong + L"\\" + kLong + L"\\Example Setup.exe";
  const struct {
    const char* Name;
    std::wstring Path;
    TShortNames Mode;
    std::string Expected;
  } cases[] = {
      {"held exactly", L"C:\\Setups\\Example Setup.exe", snFails, "C:\\Setups\\Example Setup.exe"},
      {"Latin-1 held exactly", L"C:\\Caf\u00E9\\setup.exe", snFails, "C:\\Caf\xE9\\setup.exe"},
      {"empty", L"", snFails, ""},
      {"a folder the code page lacks", L"C:\\" + kCyrillic + L"\\Example Setup.exe", snKept,
       "C:\\D8F2~1\\Example Setup.exe"},
      {"separators kept as given", L"C:/" + kCyrillic + L"/", snKept, "C:/D8F2~1/"},
      {"relative", kCyrillic + L"\\tmp", snKept, "D8F2~1\\tmp"},
      {"no short names", L"C:\\" + kCyrillic + L"\\Example Setup.exe", snLongName, ""},
      {"short name step fails", L"C:\\" + kCyrillic + L"\\Example Setup.exe", snFails, ""},
      {"U+0101 beside a folder a, no short names", L"C:\\a\\" + kMacron + L"\\setup.exe", snLongName, ""},
      {"U+0101 beside a folder a, step fails", L"C:\\a\\" + kMacron + L"\\setup.exe", snFails, ""},
      {"U+0101 with its short name", L"C:\\a\\" + kMacron + L"\\setup.exe", snKept, "C:\\a\\A~1\\setup.exe"},
      {"a server the code page lacks", L"\\\\" + kCyrillic + L"\\share\\setup.exe", snLongName, ""},
      {"too long: every folder short, the name kept", longFolders, snKept,
       "C:\\XXXXXX~1\\XXXXXX~1\\XXXXXX~1\\Example Setup.exe"},
      {"too long, on a server", L"\\\\" + kLong + L"\\" + kLong + L"\\" + kLonger + L"\\setup.exe", snKept,
       "\\\\" + Ansi(kLong) + "\\" + Ansi(kLong) + "\\YYYYYY~1\\setup.exe"},
      {"too long without short names: exact, left long", longFolders, snLongName, Ansi(longFolders)},
      {"too long, step fails: exact, left long", longFolders, snFails, Ansi(longFolders)},
      {"too long: the name last", L"C:\\setups\\" + kLongName, snKept, "C:\\setups\\NNNNNN~1.EXE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExactAnsiPath(c.Path, Volume(c.Mode, names)), c.Expected) << c.Name;
  }
}

// The short name itself must be exact: one the code page lacks is no way
// out either.
TEST(ExactAnsiPath, ShortNamesTheCodePageLacksAreRefused) {
  // The short name still holds a Cyrillic letter, so it is no exact form either, and the result is
  // empty.
  const auto system = Volume(snKept, {{kCyrillic, L"\u0414~1"}});
  EXPECT_EQ(ExactAnsiPath(L"C:\\" + kCyrillic + L"\\setup.exe", system), "");
}

}  // namespace
}  // namespace vell
