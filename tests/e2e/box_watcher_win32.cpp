/*
 * Polls one process's top-level dialogs on a thread of its own. For each new message box it reads
 * the caption, text, buttons and noted style, lets the test's callback choose a button, and
 * presses it by posting WM_COMMAND. Seen is shared with Boxes() under the mutex, while Answered
 * stays on the watcher's thread so each box is answered once while it closes.
 */
#include "tests/e2e/box_watcher_win32.h"

#include "base/text.h"
#include "tests/e2e/box_style_hook_win32.h"

namespace vell::testing {
namespace {

// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

struct TSearch {
  DWORD ProcessId;
  std::vector<HWND> Dialogs;
};

BOOL CALLBACK CollectDialogs(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<TSearch*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  // Only visible windows of the standard dialog class count; returning TRUE keeps the enumeration
  // going over every window.
  if (processId == search->ProcessId && std::string(className) == "#32770" && IsWindowVisible(window)) {
    search->Dialogs.push_back(window);
  }
  return TRUE;
}

// Read as UTF-16, so that a box shows the test every character it holds,
// whatever the ANSI code page.
std::string Utf8Of(const wchar_t* text) {
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(text), wcslen(text));
}

std::string DialogItemText(HWND dialog, int id) {
  wchar_t text[8192] = {};
  GetDlgItemTextW(dialog, id, text, 8192);
  return Utf8Of(text);
}

}  // namespace

TBoxWatcher::TBoxWatcher(DWORD processId, TAnswer answer)
    : ProcessId(processId), Answer(std::move(answer)), Thread([this] { Watch(); }) {}

TBoxWatcher::~TBoxWatcher() {
  Stopping = true;
  // Stopping is read once per pass, so this can wait out a pass's answers and its 20 ms sleep.
  Thread.join();
}

std::vector<TMessageBox> TBoxWatcher::Boxes() const {
  std::lock_guard<std::mutex> lock(Mutex);
  return Seen;
}

void TBoxWatcher::Watch() {
  while (!Stopping) {
    TSearch search{ProcessId, {}};
    EnumWindows(&CollectDialogs, reinterpret_cast<LPARAM>(&search));
    for (HWND dialog : search.Dialogs) {
      if (Answered.count(dialog) != 0) continue;
      TMessageBox box;
      wchar_t caption[1024] = {};
      GetWindowTextW(dialog, caption, 1024);
      box.Caption = Utf8Of(caption);
      box.Text = DialogItemText(dialog, kMessageBoxTextId);
      box.HasOk = GetDlgItem(dialog, IDOK) != nullptr;
      box.HasYes = GetDlgItem(dialog, IDYES) != nullptr;
      box.HasNo = GetDlgItem(dialog, IDNO) != nullptr;
      box.HasCancel = GetDlgItem(dialog, IDCANCEL) != nullptr;
      const auto noted = reinterpret_cast<ULONG_PTR>(GetPropA(dialog, kBoxStyleProperty));
      box.StyleNoted = (noted & kBoxStyleNoted) != 0;
      box.Style = UINT(noted & ~kBoxStyleNoted);
      // Called outside the lock and before the box is stored, so a Note the answer fills is kept.
      const int button = Answer(box);
      {
        std::lock_guard<std::mutex> lock(Mutex);
        Seen.push_back(box);
      }
      Answered.insert(dialog);
      // Posted, not sent: the box closes later, which is why the dialog stays in Answered until
      // IsWindow fails.
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    }
    // Handles of closed boxes may come back for new ones.
    for (auto it = Answered.begin(); it != Answered.end();) {
      it = IsWindow(*it) ? std::next(it) : Answered.erase(it);
    }
    Sleep(20);
  }
}

}  // namespace vell::testing
