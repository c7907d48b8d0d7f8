#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "toolkit/command/command_output.h"
#include "toolkit/command/file_io.h"
#include "toolkit/command/utf16_win32.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

std::string Refusal(const std::string& output, const std::vector<const TInputFile*>& inputs) {
  try {
    TOutputFile file(output, "setup", inputs);
  } catch (const EBuildError& e) {
    return e.what();
  }
  return "";
}

// What only Windows has: device names in every folder, and names that
// differ in case and separator only.
TEST(FileIoWin32, RefusesDevicesAndInputsUnderOtherSpellings) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::string dir = Utf8FromWide(temp) + "vell-file-io-win32-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(WideFromUtf8(dir).c_str(), nullptr));
  const std::string enginePath = dir + "\\engine.exe";
  {
    TOutputFile engine(enginePath, "engine", {});
    engine.Append("engine");
    engine.Commit(true);
  }
  {
    const TInputFile engine(enginePath, "setup engine");
    EXPECT_EQ(Refusal("NUL", {}), "cannot write the setup to NUL: it is a device; give the path of a file");
    EXPECT_EQ(Refusal(dir + "/ENGINE.EXE", {&engine}),
              "cannot write the setup to " + dir + "/ENGINE.EXE: it is the setup engine " + enginePath +
                  "; vellpack does not overwrite its inputs");
  }

  EXPECT_TRUE(DeleteFileW(WideFromUtf8(enginePath).c_str()));
  EXPECT_TRUE(RemoveDirectoryW(WideFromUtf8(dir).c_str())) << "no temporary file is left";
}

// A folder of its own in the temporary folder, removed with what it holds.
class TTestFolder {
 public:
  explicit TTestFolder(const std::string& name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    Path = Utf8FromWide(temp) + name + "-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryW(WideFromUtf8(Path).c_str(), nullptr);
  }
  ~TTestFolder() {
    // Deepest first: the names made below are each one level deeper.
    for (auto at = MadeNames.rbegin(); at != MadeNames.rend(); ++at) {
      DeleteFileW(WidePath(*at).c_str());
      RemoveDirectoryW(WidePath(*at).c_str());
    }
    RemoveDirectoryW(WideFromUtf8(Path).c_str());
  }
  // Notes `path` to be removed at the end.
  std::string Made(const std::string& path) { return MadeNames.emplace_back(path); }

  std::string Path;

 private:
  std::vector<std::string> MadeNames;
};

// Paths of 260 characters and more take the \\?\ form, which Windows
// accepts at any length (Wine takes long paths either way); shorter ones
// are left as they are, device names too.
TEST(FileIoWin32, ExtendedPathsForLongNames) {
  const std::wstring longName(300, L'n');
  wchar_t current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  std::wstring here = current;
  if (here.back() != L'\\') here += L'\\';
  const struct {
    std::wstring path;
    std::wstring extended;
  } cases[] = {
      {L"C:\\short\\setup.exe", L"C:\\short\\setup.exe"},
      {L"NUL", L"NUL"},
      {L"setup.exe", L"setup.exe"},
      {L"C:\\" + longName, L"\\\\?\\C:\\" + longName},
      {L"C:/a/../" + longName, L"\\\\?\\C:\\" + longName},
      {L"\\\\server\\share\\" + longName, L"\\\\?\\UNC\\server\\share\\" + longName},
      {longName, L"\\\\?\\" + here + longName},
      {L"\\\\?\\C:\\" + longName, L"\\\\?\\C:\\" + longName},
  };
  for (const auto& c : cases) EXPECT_TRUE(ExtendedPath(c.path) == c.extended) << Utf8FromWide(c.path);
}

// Files in a folder whose path is longer than MAX_PATH.
TEST(FileIoWin32, WritesAndReadsLongPaths) {
  TTestFolder folder("vell-long-paths");
  std::string path = folder.Path;
  while (path.size() < 300) {
    path = folder.Made(path + "\\" + std::string(60, 'f'));
    ASSERT_TRUE(CreateDirectoryW(WidePath(path).c_str(), nullptr)) << GetLastError();
  }
  const std::string file = folder.Made(path + "\\setup.exe");
  ASSERT_GE(file.size(), 300u);
  for (const char* bytes : {"first", "second"}) {
    TOutputFile output(file, "setup", {});
    output.Append(std::string(bytes));
    output.Commit(true);
  }
  TInputFile input(file, "setup");
  EXPECT_EQ(input.ReadAll(100, "is too large"), "second");
  TFileStatus status;
  EXPECT_TRUE(QueryPath(file, status));
}

// The new output is renamed over a file that another process holds open
// (as a virus scanner does for a moment) once it lets go.
TEST(FileIoWin32, RenameWaitsForAHeldTarget) {
  TTestFolder folder("vell-held-target");
  const std::string target = folder.Made(folder.Path + "\\setup.exe");
  {
    TOutputFile old(target, "setup", {});
    old.Append(std::string("old"));
    old.Commit(true);
  }
  // Held without FILE_SHARE_DELETE, which a rename over it needs.
  HANDLE held = CreateFileW(WidePath(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TOutputFile output(target, "setup", {});
  output.Append(std::string("new"));
  output.Finish(true);
  std::thread scanner([&] {
    Sleep(300);
    CloseHandle(held);
  });
  EXPECT_NO_THROW(output.MoveIntoPlace());
  scanner.join();
  TInputFile input(target, "setup");
  EXPECT_EQ(input.ReadAll(100, "is too large"), "new");
}

}  // namespace
}  // namespace vell
