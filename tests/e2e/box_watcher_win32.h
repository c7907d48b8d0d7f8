#pragma once
// Watches one process's message boxes from outside, reads them and answers
// them the way a user would, by pressing one of their buttons.

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vell::testing {

struct TMessageBox {
  // In UTF-8.
  std::string Caption;
  std::string Text;
  bool HasOk = false;
  bool HasYes = false;
  bool HasNo = false;
  bool HasCancel = false;
  // The MB_ flags the box was asked for, where the setup runs with the
  // box style hook (box_style_hook_win32.h); StyleNoted tells.
  bool StyleNoted = false;
  UINT Style = 0;
  // Whatever the test wanted to know at the moment the box was up.
  std::string Note;
};

class TBoxWatcher {
 public:
  // Given a box, returns the button to press (IDOK, IDYES, ...) and may
  // fill its Note. Called on the watcher's thread.
  using TAnswer = std::function<int(TMessageBox&)>;

  // Starts watching the top-level dialogs of `processId`.
  TBoxWatcher(DWORD processId, TAnswer answer);
  // Stops watching.
  ~TBoxWatcher();
  TBoxWatcher(const TBoxWatcher&) = delete;
  TBoxWatcher& operator=(const TBoxWatcher&) = delete;

  // The boxes seen so far, in order.
  std::vector<TMessageBox> Boxes() const;

 private:
  void Watch();

  const DWORD ProcessId;
  const TAnswer Answer;
  std::atomic<bool> Stopping{false};
  mutable std::mutex Mutex;
  std::vector<TMessageBox> Seen;
  std::set<HWND> Answered;
  std::thread Thread;
};

}  // namespace vell::testing
