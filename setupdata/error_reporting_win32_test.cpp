/*
 * Tests the error box that ReportFatalException shows by letting it appear for real. WatchBox runs
 * the report on the test thread while a second thread polls for a visible dialog of this process.
 * That thread reads the box's text and caption as UTF-16, converts them to UTF-8 and closes the
 * box, which lets the blocked report return. The fixture restores the messages when each test ends
 * and sets their code page to 0.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "base/system_error.h"
#include "base/text.h"
#include "container/offset_table.h"
#include "setupdata/error_reporting.h"

namespace vell {
namespace {

// Shown stays false when no box appeared within the watcher's patience.
struct TBoxSeen {
  bool Shown = false;
  std::string Text, Caption;  // UTF-8
};

// EnumWindows callback: returning FALSE stops the enumeration at the first visible window of this
// process whose class is "#32770", the dialog class message boxes use.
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

std::string Utf8Of(const wchar_t* text) {
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(text), wcslen(text));
}

// Watches for a message box of this process from another thread while
// `show` runs, reads its text and caption as UTF-16 and closes it.
TBoxSeen WatchBox(const std::function<void()>& show, DWORD patienceMs) {
  TBoxSeen seen;
  std::thread watcher([&] {
    // Polls every 20 ms until patienceMs has passed; a box that never appears leaves seen empty.
    for (DWORD waited = 0; waited < patienceMs; waited += 20) {
      HWND box = nullptr;
      EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&box));
      if (box != nullptr) {
        wchar_t text[4096] = {}, caption[256] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 4096);  // the box's static text
        GetWindowTextW(box, caption, 256);
        seen = {true, Utf8Of(text), Utf8Of(caption)};
        // Posting IDOK ends the modal box, so the show call returns and join can finish.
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
  ~ErrorBoxTest() override {
    LoaderMessages = Saved;
    LoaderMessagesCodePage = 0;
  }
  std::array<std::string, kLoaderMessageCount> Saved = LoaderMessages;
};

void ReportRaised(const std::function<void()>& raise) {
  try {
    raise();
  } catch (...) {
    ReportFatalException();
  }
}

// The same corruption is reported twice: first with no messages loaded, then with a caption and
// text in code page 1252.
TEST_F(ErrorBoxTest, CorruptionBeforeAndAfterALanguageIsLoaded) {
  // Nothing loaded: the built-in text under the system's own caption.
  TBoxSeen seen = WatchBox([] { ReportRaised(RaiseDataCorrupt); }, 20000);
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Text, kBuiltInCorruptText);
  EXPECT_EQ(seen.Caption, "Error");  // Wine's default; an empty caption would read ""

  LoaderMessagesCodePage = 1252;
  LoaderMessages[MsgErrorCaption] = "Fehler";
  LoaderMessages[MsgDataCorrupt] = "Die Setup-Dateien sind besch\xE4" "digt";
  seen = WatchBox([] { ReportRaised(RaiseDataCorrupt); }, 20000);
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Text, "Die Setup-Dateien sind besch\xC3\xA4" "digt.");
  EXPECT_EQ(seen.Caption, "Fehler");
}

// The texts are read in their own code page, whatever the system's: a
// Japanese text reads right, and its full stop takes no period.
TEST_F(ErrorBoxTest, TextsOfAnotherCodePageReadRight) {
  LoaderMessagesCodePage = 932;
  LoaderMessages[MsgErrorCaption] = "\x83\x47\x83\x89\x81\x5B";                       // エラー
  LoaderMessages[MsgDataCorrupt] = "\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x42";  // ファイル。
  const TBoxSeen seen = WatchBox([] { ReportRaised(RaiseDataCorrupt); }, 20000);
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Text, "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE3\x80\x82");
  EXPECT_EQ(seen.Caption, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");
}

// A short patience is enough here because the report should return without any box, and returned
// confirms it did not block.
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

// The system text for the error is read separately so the expected box text can be built from it,
// with the final period added after that text.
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
