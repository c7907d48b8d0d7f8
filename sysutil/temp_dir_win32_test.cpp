#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "base/system_error.h"
#include "sysutil/paths.h"
#include "sysutil/private_dir_security_win32.h"
#include "sysutil/temp_dir.h"
#include "tests/support/dir_access_win32.h"
#include "tests/support/temp_dir_win32.h"

namespace vell {
namespace {

using vell::testing::ProcessUserSid;
using vell::testing::ReadDirectoryAccess;
using vell::testing::TScopedTempDir;
using vell::testing::WriteWholeFile;

// Gives each test its own TMP, TEMP, USERPROFILE, current directory and
// messages, and puts the old ones back.
class TempDirTest : public ::testing::Test {
 protected:
  TempDirTest() {
    for (int i = 0; i < 3; ++i) {
      char value[32768];
      const DWORD n = GetEnvironmentVariableA(kNames[i], value, sizeof value);
      Saved[i] = n > 0 && n < sizeof value ? std::string(value, n) : std::string();
      HadValue[i] = n > 0;
      SetEnvironmentVariableA(kNames[i], nullptr);
    }
    GetCurrentDirectoryA(sizeof SavedDir, SavedDir);
    SetCurrentDirectoryA(Dir.path().c_str());
    LoaderMessages[MsgDirCreateFailed] = "Setup was unable to create the directory \"%1\"";
    LoaderMessages[MsgWin32ErrorFormat] = "%1.\r\n\r\nError %2: %3";
  }
  ~TempDirTest() override {
    for (int i = 0; i < 3; ++i)
      SetEnvironmentVariableA(kNames[i], HadValue[i] ? Saved[i].c_str() : nullptr);
    SetCurrentDirectoryA(SavedDir);
    LoaderMessages = SavedMessages;
  }

  static constexpr const char* kNames[3] = {"TMP", "TEMP", "USERPROFILE"};
  std::string Saved[3];
  bool HadValue[3] = {};
  char SavedDir[MAX_PATH] = {};
  std::array<std::string, kLoaderMessageCount> SavedMessages = LoaderMessages;
  TScopedTempDir Dir;
};

TEST_F(TempDirTest, ReadEnvVarOfEveryLength) {
  EXPECT_EQ(ReadEnvVar("TMP"), "");
  SetEnvironmentVariableA("TMP", "");
  EXPECT_EQ(ReadEnvVar("TMP"), "");
  // 255 bytes and more need the second call with the reported size.
  for (size_t length : {1, 254, 255, 256, 1000}) {
    std::string value(length, 'v');
    value.back() = 'e';
    SetEnvironmentVariableA("TMP", value.c_str());
    EXPECT_EQ(ReadEnvVar("TMP"), value) << length;
  }
}

TEST_F(TempDirTest, BaseIsTheFirstVariableNamingADirectory) {
  const std::string tmp = Dir / "tmp", temp = Dir / "temp", profile = Dir / "profile";
  for (const std::string& d : {tmp, temp, profile}) CreateDirectoryA(d.c_str(), nullptr);
  ASSERT_TRUE(WriteWholeFile(Dir / "file", "x"));
  const std::string windows = WithTrailingSeparator(WindowsDirPath());
  ASSERT_TRUE(IsExistingDirectory(windows));

  // An empty value stands for a variable that is not set.
  const struct {
    std::string Tmp, Temp, Profile;
    bool Nt;
    std::string Expected;
  } cases[] = {
      {tmp, temp, "", true, tmp + "\\"},
      {tmp + "\\", "", "", true, tmp + "\\"},
      {"tmp", temp, "", true, tmp + "\\"},  // relative: made full
      {Dir / "file", temp, "", true, temp + "\\"},
      {Dir / "missing", temp, "", true, temp + "\\"},
      {"", temp, "", true, temp + "\\"},
      {"", "", profile, true, profile + "\\"},
      {"", Dir / "file", profile, false, windows},  // USERPROFILE only on NT
      {"", "", "", true, windows},
  };
  for (const auto& c : cases) {
    SetEnvironmentVariableA("TMP", c.Tmp.empty() ? nullptr : c.Tmp.c_str());
    SetEnvironmentVariableA("TEMP", c.Temp.empty() ? nullptr : c.Temp.c_str());
    SetEnvironmentVariableA("USERPROFILE", c.Profile.empty() ? nullptr : c.Profile.c_str());
    EXPECT_EQ(TempBasePath(c.Nt), c.Expected) << c.Tmp << " | " << c.Temp << " | nt " << c.Nt;
  }
}

// Set through the wide API, as Explorer passes them on: a folder whose
// name the code page lacks serves in a form the ANSI functions open; one
// that does not exist yet has none and is passed over.
TEST_F(TempDirTest, VariablesNamingFoldersTheCodePageLacks) {
  const std::wstring greek = Dir / std::wstring(L"\x0395\x03BB\x03BB\x03B7\x03BD\x03B9\x03BA\x03AC");  // Ελληνικά
  ASSERT_TRUE(CreateDirectoryW(greek.c_str(), nullptr));
  ASSERT_TRUE(WriteWholeFile(greek + L"\\marker", "x"));
  const std::string temp = Dir / "temp";
  CreateDirectoryA(temp.c_str(), nullptr);
  SetEnvironmentVariableA("TEMP", temp.c_str());

  SetEnvironmentVariableW(L"TMP", greek.c_str());
  const std::string base = TempBasePath(true);
  EXPECT_TRUE(IsExistingPath(base + "marker")) << base;
  SetEnvironmentVariableW(L"TMP", (greek + L"\\missing").c_str());
  EXPECT_EQ(TempBasePath(true), temp + "\\");
}

// Without a short name (a volume without 8.3 names, or a failing step) a
// TMP of U+0101 is passed over like a missing one, never taken for its
// look-alike "a" beside it.
TEST_F(TempDirTest, AVariableWithoutAnExactFormIsPassedOver) {
  if (GetACP() == CP_UTF8) GTEST_SKIP() << "UTF-8 holds U+0101";
  const std::wstring macron = Dir / std::wstring(L"\x0101");
  ASSERT_TRUE(CreateDirectoryW(macron.c_str(), nullptr));
  const std::string a = Dir / "a", temp = Dir / "temp";
  CreateDirectoryA(a.c_str(), nullptr);
  CreateDirectoryA(temp.c_str(), nullptr);
  SetEnvironmentVariableW(L"TMP", macron.c_str());
  SetEnvironmentVariableA("TEMP", temp.c_str());
  const TShortPathStep steps[] = {[](const std::wstring& path) { return path; },
                                  [](const std::wstring&) { return std::wstring(); }};
  for (TShortPathStep step : steps) {
    EXPECT_EQ(ReadEnvVar("TMP", step), "");
    EXPECT_EQ(TempBasePath(true, step), temp + "\\");
  }
}

TEST_F(TempDirTest, MakesAFreshDirectory) {
  SetEnvironmentVariableA("TMP", Dir.path().c_str());
  SeedRandomFromClock();
  std::string made;
  {
    const TTempDirectory owner = MakeTempDirectory();
    made = owner.path();
    EXPECT_TRUE(IsExistingDirectory(made));
    EXPECT_EQ(made.substr(0, Dir.path().size() + 4), Dir.path() + "\\kq-");
    EXPECT_EQ(made.size(), Dir.path().size() + 13);
    EXPECT_EQ(made.substr(made.size() - 4), ".tmp");
  }
  EXPECT_FALSE(IsExistingPath(made)) << "removed with its owner";
}

TEST_F(TempDirTest, NameTakenBeforeCreationLeadsToANewSearch) {
  SetEnvironmentVariableA("TMP", Dir.path().c_str());
  RandomSeed = 45296789;  // first start value 16402789
  const std::string taken = Dir / ("kq-" + Base32Digits(16402789 + 1) + ".tmp");
  ASSERT_TRUE(CreateDirectoryA(taken.c_str(), nullptr));
  int passes = 0;
  // The existence test misses the taken name, as if another process made
  // it between the test and the creation.
  const TTempDirectory made = MakeTempDirectory([&](const std::string&) {
    ++passes;
    return false;
  });
  EXPECT_EQ(passes, 2);
  EXPECT_NE(made.path(), taken);
  EXPECT_TRUE(IsExistingDirectory(made.path()));
}

TEST_F(TempDirTest, OtherCreationFailuresRaiseTheWin32Failure) {
  const std::string base = Dir / "base";
  ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
  SetEnvironmentVariableA("TMP", base.c_str());
  std::string name;
  try {
    // The base directory vanishes after it was chosen.
    MakeTempDirectory([&](const std::string& candidate) {
      name = candidate;
      RemoveDirectoryA(base.c_str());
      return false;
    });
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), "Setup was unable to create the directory \"" + name +
                               "\".\r\n\r\nError 3: " + SystemErrorText(ERROR_PATH_NOT_FOUND));
  }
  EXPECT_FALSE(IsExistingPath(base));
}

TEST_F(TempDirTest, OnNtOnlySystemAdministratorsAndTheUserGetIn) {
  SetEnvironmentVariableA("TMP", Dir.path().c_str());
  const std::string user = ProcessUserSid();
  const std::string plain = Dir / "plain";
  ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
  const auto plainAccess = ReadDirectoryAccess(plain, user);
  // Wine reads others' access back from the mode bits; were they closed
  // for every new directory, the check below could not tell.
  ASSERT_NE(plainAccess.Others, "none") << "a directory with its parent's permissions: " << plainAccess.Dacl;

  const TTempDirectory nt = MakeTempDirectory(IsExistingPath, true, Advapi32Function);
  const auto ntAccess = ReadDirectoryAccess(nt.path(), user);
  EXPECT_EQ(ntAccess.Others, "none") << ntAccess.Dacl;
  // NT 4.0 cannot mark a DACL protected, and makes the directory as private.
  const TTempDirectory nt4 = MakeTempDirectory(IsExistingPath, true, [](const char* name) {
    return std::strcmp(name, "SetSecurityDescriptorControl") == 0 ? nullptr : Advapi32Function(name);
  });
  const auto nt4Access = ReadDirectoryAccess(nt4.path(), user);
  EXPECT_EQ(nt4Access.Others, "none") << nt4Access.Dacl;

  // The older platform has neither the functions nor any security.
  int lookups = 0;
  const TTempDirectory older = MakeTempDirectory(IsExistingPath, false, [&](const char*) -> void* {
    ++lookups;
    return nullptr;
  });
  EXPECT_EQ(lookups, 0);
  EXPECT_EQ(ReadDirectoryAccess(older.path(), user).Dacl, plainAccess.Dacl);
}

TEST_F(TempDirTest, WithoutItsSecurityNoDirectoryIsMade) {
  SetEnvironmentVariableA("TMP", Dir.path().c_str());
  for (const char* missing : {"GetTokenInformation", "InitializeSecurityDescriptor", "InitializeAcl",
                              "AddAccessAllowedAce", "GetAce", "SetSecurityDescriptorDacl"}) {
    std::string name;
    try {
      MakeTempDirectory(
          [&](const std::string& candidate) {
            name = candidate;
            return false;
          },
          true,
          [&](const char* function) {
            return std::strcmp(function, missing) == 0 ? nullptr : Advapi32Function(function);
          });
      ADD_FAILURE() << missing << ": no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.message(), "Setup was unable to create the directory \"" + name + "\".\r\n\r\nError 127: " +
                                 SystemErrorText(ERROR_PROC_NOT_FOUND))
          << missing;
    }
    EXPECT_FALSE(IsExistingPath(name)) << missing;
  }
}

}  // namespace
}  // namespace vell
