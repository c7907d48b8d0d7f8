#include "toolkit/command/command_signals.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vell {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The file to remove; replaced only while the signals are blocked, so the
// handler sees either the old or the new pointer, never a part.
char* volatile PathToRemove = nullptr;

sigset_t Blocked() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kSignals) sigaddset(&set, s);
  return set;
}

extern "C" void RemoveAndReraise(int signal) {
  const int savedErrno = errno;
  if (char* path = PathToRemove) unlink(path);
  // The default action, raised again once the handler's own blocking is
  // lifted, ends the process with this signal's exit status.
  struct sigaction defaults;
  std::memset(&defaults, 0, sizeof defaults);
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  sigaction(signal, &defaults, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  errno = savedErrno;
}

void SetPath(const std::string* path) {
  char* old = PathToRemove;
  PathToRemove = path ? strdup(path->c_str()) : nullptr;
  free(old);
}

}  // namespace

TSignalBlock::TSignalBlock() {
  const sigset_t set = Blocked();
  sigprocmask(SIG_BLOCK, &set, &Previous);
}

TSignalBlock::~TSignalBlock() { sigprocmask(SIG_SETMASK, &Previous, nullptr); }

void TRemoveOnSignal::Register(const std::string& path) {
  SetPath(&path);
  if (Installed) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RemoveAndReraise;
  action.sa_mask = Blocked();
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], nullptr, &Previous[i]);
    if (Previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
  Installed = true;
}

void TRemoveOnSignal::Forget() {
  SetPath(nullptr);
  if (!Installed) return;
  for (int i = 0; i < 3; ++i)
    if (Previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &Previous[i], nullptr);
  Installed = false;
}

TRemoveOnSignal::~TRemoveOnSignal() {
  if (!Installed && !PathToRemove) return;
  TSignalBlock block;
  Forget();
}

}  // namespace vell
