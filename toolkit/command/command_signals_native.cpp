#include "toolkit/command/command_signals.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace vell {
namespace {

// Every signal whose default action ends the process and that a user, a
// pipeline or a resource limit sends to a build. SIGXFSZ is not among
// them: it is ignored instead, so that the write itself fails.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGPIPE};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The files to remove; a slot changes only while the signals are blocked,
// so the handler sees either the old or the new pointer, never a part.
char* volatile PathsToRemove[TRemoveOnSignal::kMostFiles] = {};
int RegisteredFiles = 0;
struct sigaction PreviousActions[kSignalCount];
struct sigaction PreviousFileSizeAction;

sigset_t Blocked() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kSignals) sigaddset(&set, s);
  return set;
}

extern "C" void RemoveAndReraise(int signal) {
  const int savedErrno = errno;
  for (char* volatile& slot : PathsToRemove)
    if (char* path = slot) unlink(path);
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

void InstallHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RemoveAndReraise;
  action.sa_mask = Blocked();
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &PreviousActions[i]);
    if (PreviousActions[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &PreviousFileSizeAction);
}

void RestoreHandlers() {
  for (int i = 0; i < kSignalCount; ++i)
    if (PreviousActions[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &PreviousActions[i], nullptr);
  sigaction(SIGXFSZ, &PreviousFileSizeAction, nullptr);
}

}  // namespace

TSignalBlock::TSignalBlock() {
  const sigset_t set = Blocked();
  sigprocmask(SIG_BLOCK, &set, &Previous);
}

TSignalBlock::~TSignalBlock() { sigprocmask(SIG_SETMASK, &Previous, nullptr); }

void TRemoveOnSignal::Register(const std::string& path) {
  char* copy = strdup(path.c_str());
  if (!copy) throw std::bad_alloc();
  if (Slot < 0) {
    for (int i = 0; i < kMostFiles && Slot < 0; ++i)
      if (!PathsToRemove[i]) Slot = i;
    if (Slot < 0) {
      free(copy);
      throw std::logic_error("too many files to remove on a signal");
    }
    if (RegisteredFiles++ == 0) InstallHandlers();
  }
  char* old = PathsToRemove[Slot];
  PathsToRemove[Slot] = copy;
  free(old);
}

void TRemoveOnSignal::Forget() {
  if (Slot < 0) return;
  char* old = PathsToRemove[Slot];
  PathsToRemove[Slot] = nullptr;
  free(old);
  Slot = -1;
  if (--RegisteredFiles == 0) RestoreHandlers();
}

TRemoveOnSignal::~TRemoveOnSignal() {
  if (Slot < 0) return;
  TSignalBlock block;
  Forget();
}

}  // namespace vell
