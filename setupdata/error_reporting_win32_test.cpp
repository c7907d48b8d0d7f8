#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "base/system_error.h"
#include "container/offset_table.h"
#include "setupdata/error_reporting.h"

namespace vell {
namespace {

struct TBoxSeen {
  bool Shown = false;
  std::string Text, Caption;
};

BOOL CALLBACK FindOwnDialog(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (process != GetCurrentProcessId() || std::string(className) != "#32770" ||
      !IsWindowVisible(window))
    return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Watches for a message box of this process from another thread while
// `show` runs, reads its text and caption and closes it.
TBoxSeen WatchBox(const std::function<void()>& show, DWORD patienceMs) {
  TBoxSeen seen;
  std::thread watcher([&] {
    for (DWORD waited = 0; waited < patienceMs; waited += 20) {
      HWND box = nullptr;
      EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&box));
      if (box != nullptr) {
        char text[4096] = {}, caption[256] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's static text
        GetWindowTextA(box, caption, sizeof caption);
        seen = {true, text, caption};
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(20);
    }
  });
  show();
  watcher.join();
  return seen;
}

class ErrorBoxTest : public ::testing::Test {
 protected:
  ~ErrorBoxTest() override { LoaderMessages = Saved; }
  std::array<std::string, kLoaderMessageCount> Saved = LoaderMessages;
};

void ReportRaised(const std::function<void()>& raise) {
  try {
    raise();
  } catch (...) {
    ReportFatalException();
  }
}

TEST_F(ErrorBoxTest, CorruptionBeforeAndAfterALanguageIsLoaded) {
  // Nothing loaded: the built-in text under the system's own caption.
  TBoxSeen seen = WatchBox([] { ReportRaised(RaiseDataCorrupt); }, 20000);
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Text, kBuiltInCorruptText);
  EXPECT_EQ(seen.Caption, "Error");  // Wine's default; an empty caption would read ""

  LoaderMessages[MsgErrorCaption] = "Fehler";
  LoaderMessages[MsgDataCorrupt] = "Die Setup-Dateien sind besch\xE4" "digt";
  seen = WatchBox([] { ReportRaised(RaiseDataCorrupt); }, 20000);
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Text, "Die Setup-Dateien sind besch\xE4" "digt.");
  EXPECT_EQ(seen.Caption, "Fehler");
}

TEST_F(ErrorBoxTest, AbortShowsNothing) {
  bool returned = false;
  const TBoxSeen seen = WatchBox(
      [&] {
        ReportRaised([] { throw EAbort(); });
        returned = true;
      },
      1500);
  EXPECT_TRUE(returned);
  EXPECT_FALSE(seen.Shown) << seen.Text;
}

TEST_F(ErrorBoxTest, Win32FailureWithTheEnglishMessages) {
  LoaderMessages[MsgWin32ErrorFormat] = "%1.\r\n\r\nError %2: %3";
  LoaderMessages[MsgTempExecFailed] =
      "Unable to execute file in the temporary directory. Setup aborted";
  LoaderMessages[MsgErrorCaption] = "Error";
  const std::string system = SystemErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(system.empty());
  const TBoxSeen seen = WatchBox(
      [] {
        ReportRaised([] {
          SetLastError(ERROR_FILE_NOT_FOUND);
          RaiseWin32Failure(MsgTempExecFailed);
        });
      },
      20000);
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Text,
            "Unable to execute file in the temporary directory. Setup aborted.\r\n\r\nError 2: " +
                system + ".");
}

}  // namespace
}  // namespace vell
