/*
 * Tests the registry reading and language detection against the real registry, plus a fake query
 * function for the cases a live registry cannot produce. TTestKey and TSavedValue create or change
 * keys for the span of one scope and undo the change in their destructors. TFakeRegistry keeps
 * static counters that each test resets before calling QueryRegStringWith. The last test runs only
 * when its environment variables name the session's expected language and ANSI code page.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "base/exceptions.h"
#include "setupdata/language.h"
#include "setupdata/messages.h"
#include "setupdata/registry_win32.h"
#include "tests/support/setup_data_fixtures.h"

namespace vell {
namespace {

// The key at `path`, made when missing, open for everything.
TRegKey CreateKey(HKEY root, const char* path) {
  HKEY key = nullptr;
  // Uses EXPECT rather than ASSERT because the function returns a value. After a failure the key
  // stays null.
  EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  return TRegKey(key);
}

// A registry key created for one test and deleted with everything in it.
class TTestKey {
 public:
  TTestKey(HKEY root, const char* path) : Root(root), Path(path), Key(CreateKey(root, path)) {}
  // The handle is closed before the tree is deleted.
  ~TTestKey() {
    Key.Close();
    RegDeleteTreeA(Root, Path);
  }
  // The bytes are written exactly as given, so callers add the terminating NULs themselves.
  void Set(const char* name, DWORD type, const std::string& bytes) {
    ASSERT_EQ(RegSetValueExA(Key.get(), name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             DWORD(bytes.size())),
              ERROR_SUCCESS);
  }
  HKEY Root;
  const char* Path;
  TRegKey Key;
};

// Sets a string value for one test and puts back what was there.
class TSavedValue {
 public:
  TSavedValue(HKEY root, const char* path, const char* name, const std::string& text)
      : Name(name), Key(CreateKey(root, path)) {
    std::string old;
    if (QueryRegString(Key.get(), name, old)) Old = old;
    // The size counts the terminating NUL. A previous value that QueryRegString could not read as
    // a string counts as absent and is deleted afterwards.
    RegSetValueExA(Key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1));
  }
  ~TSavedValue() {
    if (Old) {
      RegSetValueExA(Key.get(), Name, 0, REG_SZ, reinterpret_cast<const BYTE*>(Old->c_str()), DWORD(Old->size() + 1));
    } else {
      RegDeleteValueA(Key.get(), Name);
    }
  }
  const char* Name;
  TRegKey Key;
  std::optional<std::string> Old;
};

TEST(QueryRegStringTest, ReadsStringValuesOfARealKey) {
  TTestKey key(HKEY_CURRENT_USER, "Software\\VellSetupTests\\QueryRegString");
  key.Set("", REG_SZ, std::string("default\0", 8));
  key.Set("plain", REG_SZ, std::string("00000407\0", 9));
  key.Set("nuls", REG_SZ, std::string("a\0b\0\0\0", 6));
  key.Set("expand", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9));
  key.Set("empty", REG_SZ, "");
  key.Set("number", REG_DWORD, std::string("\x07\x04\0\0", 4));
  key.Set("binary", REG_BINARY, "text");

  TRegKey opened;
  ASSERT_EQ(OpenRegKey(HKEY_CURRENT_USER, "Software\\VellSetupTests\\QueryRegString", opened), ERROR_SUCCESS);
  struct TCase {
    const char* Name;
    std::optional<std::string> Expected;  // none: false, text untouched
  };
  // Expectations: trailing NULs are dropped but an inner one is kept, REG_EXPAND_SZ is returned
  // unexpanded, and a zero-byte value gives an empty string. Non-string types and missing values
  // return false and leave the text as it was.
  const TCase cases[] = {
      {"", std::string("default")},
      {"plain", std::string("00000407")},
      {"nuls", std::string("a\0b", 3)},
      {"expand", std::string("%TEMP%\\x")},
      {"empty", std::string()},
      {"number", std::nullopt},
      {"binary", std::nullopt},
      {"missing", std::nullopt},
  };
  for (const auto& c : cases) {
    std::string text = "untouched";
    EXPECT_EQ(QueryRegString(opened.get(), c.Name, text), c.Expected.has_value()) << c.Name;
    EXPECT_EQ(text, c.Expected.value_or("untouched")) << c.Name;
  }
  TRegKey missing;
  // A missing key reports its error code and leaves the TRegKey empty.
  EXPECT_EQ(OpenRegKey(HKEY_CURRENT_USER, "Software\\VellSetupTests\\NoSuchKey", missing), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(missing);
}

// What a real registry cannot be made to do on demand: a value that grows
// between the size query and the read, and sizes near the address space.
struct TFakeRegistry {
  static inline int Calls = 0;
  static inline DWORD FirstSize = 0;
  static inline DWORD SecondType = REG_SZ;

  // The value reported changes with the call count. The test expects four calls in all before the
  // 9-byte text "00000409" is returned.
  static LONG WINAPI GrowsOnce(HKEY, LPCSTR, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
    ++Calls;
    // Sizes 4 until the first read fails, then 9.
    const std::string value = Calls < 3 ? std::string("409\0", 4) : std::string("00000409\0", 9);
    *type = REG_SZ;
    if (!data) {
      *size = DWORD(value.size());
      return ERROR_SUCCESS;
    }
    // The second call claims the value grew to 9 bytes after the size query reported 4.
    if (Calls == 2) {
      *size = 9;
      return ERROR_MORE_DATA;
    }
    if (*size < value.size()) return ERROR_MORE_DATA;
    memcpy(data, value.data(), value.size());
    *size = DWORD(value.size());
    *type = SecondType;
    return ERROR_SUCCESS;
  }

  // Reports only a size and REG_EXPAND_SZ and writes no data. The test expects both sizes it sets
  // to raise EOutOfMemory.
  static LONG WINAPI Huge(HKEY, LPCSTR, LPDWORD, LPDWORD type, LPBYTE, LPDWORD size) {
    ++Calls;
    *type = REG_EXPAND_SZ;
    *size = FirstSize;
    return ERROR_SUCCESS;
  }
};

TEST(QueryRegStringTest, RetriesWhenTheValueGrewAndRefusesHugeSizes) {
  std::string text;
  TFakeRegistry::Calls = 0;
  EXPECT_TRUE(QueryRegStringWith(&TFakeRegistry::GrowsOnce, nullptr, "Locale", text));
  EXPECT_EQ(text, "00000409");
  EXPECT_EQ(TFakeRegistry::Calls, 4);

  // The type is checked again after the read.
  TFakeRegistry::Calls = 0;
  // The read then succeeds but reports REG_DWORD, and the text must stay untouched.
  TFakeRegistry::SecondType = REG_DWORD;
  text = "untouched";
  EXPECT_FALSE(QueryRegStringWith(&TFakeRegistry::GrowsOnce, nullptr, "Locale", text));
  EXPECT_EQ(text, "untouched");
  TFakeRegistry::SecondType = REG_SZ;

  TFakeRegistry::FirstSize = 0x70000000;
  EXPECT_THROW(QueryRegStringWith(&TFakeRegistry::Huge, nullptr, "", text), EOutOfMemory);
  TFakeRegistry::FirstSize = 0xFFFFFFFF;
  EXPECT_THROW(QueryRegStringWith(&TFakeRegistry::Huge, nullptr, "", text), EOutOfMemory);
}

// Each TSavedValue restores or removes its value at the end of its block.
TEST(DetectUILanguageTest, RegistryFallbackReadsThePlatformsLocale) {
  {
    TSavedValue resourceLocale(HKEY_CURRENT_USER, "Control Panel\\Desktop\\ResourceLocale", "", "00000407");
    EXPECT_EQ(RegistryUILanguage(false), 0x0407u);
  }
  {
    TSavedValue locale(HKEY_USERS, ".DEFAULT\\Control Panel\\International", "Locale", "0000040C");
    EXPECT_EQ(RegistryUILanguage(true), 0x040Cu);
  }
  {
    // The trailing space makes ParseHexLanguageText reject the text, so the result is 0.
    TSavedValue notHex(HKEY_CURRENT_USER, "Control Panel\\Desktop\\ResourceLocale", "", "0409 ");
    EXPECT_EQ(RegistryUILanguage(false), 0u);
  }
}

// Run by a ctest entry that starts this program under a given locale and
// tells it what the system must report.
TEST(SystemLanguageTest, DetectsTheSessionsLanguage) {
  const char* expectedLanguage = std::getenv("VELL_EXPECT_UI_LANGUAGE");
  const char* expectedCodePage = std::getenv("VELL_EXPECT_ANSI_CODE_PAGE");
  if (!expectedLanguage || !expectedCodePage) GTEST_SKIP() << "run with a chosen locale only";
  // Base 0 accepts either a 0x-prefixed hex number or a decimal one.
  const uint32_t language = uint32_t(std::strtoul(expectedLanguage, nullptr, 0));
  const uint32_t codePage = uint32_t(std::strtoul(expectedCodePage, nullptr, 0));
  EXPECT_EQ(DetectUILanguage() & 0xFFFF, language);
  EXPECT_EQ(SystemLanguageEnvironment().AnsiCodePage(), codePage);

  // The whole choice: no name, detection by UI language, then activation.
  std::vector<std::string> english(kLoaderMessageCount, "English");
  std::vector<std::string> local(kLoaderMessageCount, "local");
  // Entry 1 carries the session's language and ANSI code page, so it is an exact match whose code
  // page fits. Index 1 is therefore expected.
  LanguageEntries.resize(2);
  LanguageEntries[0].Strings[0] = "en";
  LanguageEntries[0].Strings[6] = testdata::MessageData(english);
  LanguageEntries[1].Strings[0] = "xx";
  LanguageEntries[1].Strings[6] = testdata::MessageData(local);
  memcpy(&LanguageEntries[1].Tail[0], &language, 4);
  memcpy(&LanguageEntries[1].Tail[4], &codePage, 4);
  SelectStartupLanguage("");
  EXPECT_EQ(ActiveLanguageIndex, 1);
  EXPECT_EQ(LoaderMessages[MsgAppTitle], "local");
  // Puts the shared tables and globals back for later tests.
  ReleaseLanguageEntries();
  ActiveLanguageIndex = -1;
  ActiveLangId = 0;
  ClearLoaderMessages();
}

}  // namespace
}  // namespace vell
