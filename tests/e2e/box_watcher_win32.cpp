#include "tests/e2e/box_watcher_win32.h"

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
  if (processId == search->ProcessId && std::string(className) == "#32770" && IsWindowVisible(window)) {
    search->Dialogs.push_back(window);
  }
  return TRUE;
}

std::string DialogItemText(HWND dialog, int id) {
  char text[8192] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

}  // namespace

TBoxWatcher::TBoxWatcher(DWORD processId, TAnswer answer)
    : ProcessId(processId), Answer(std::move(answer)), Thread([this] { Watch(); }) {}

TBoxWatcher::~TBoxWatcher() {
  Stopping = true;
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
      char caption[1024] = {};
      GetWindowTextA(dialog, caption, sizeof caption);
      box.Caption = caption;
      box.Text = DialogItemText(dialog, kMessageBoxTextId);
      box.HasOk = GetDlgItem(dialog, IDOK) != nullptr;
      box.HasYes = GetDlgItem(dialog, IDYES) != nullptr;
      box.HasNo = GetDlgItem(dialog, IDNO) != nullptr;
      box.HasCancel = GetDlgItem(dialog, IDCANCEL) != nullptr;
      const auto noted = reinterpret_cast<ULONG_PTR>(GetPropA(dialog, kBoxStyleProperty));
      box.StyleNoted = (noted & kBoxStyleNoted) != 0;
      box.Style = UINT(noted & ~kBoxStyleNoted);
      const int button = Answer(box);
      {
        std::lock_guard<std::mutex> lock(Mutex);
        Seen.push_back(box);
      }
      Answered.insert(dialog);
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
