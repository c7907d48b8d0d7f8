#pragma once
// Signals while the command line writes a temporary output file: SIGINT,
// SIGTERM and SIGHUP remove it and then end the process by the same signal,
// so that nothing is left behind and the exit status says what happened.

#include <signal.h>

#include <string>

namespace vell {

// Blocks SIGINT, SIGTERM and SIGHUP for its lifetime. Creating the
// temporary file and registering it happen inside one, and so do renaming
// it into place and forgetting it: a signal never finds a file that is not
// registered yet, nor removes one that is already in place.
class TSignalBlock {
 public:
  TSignalBlock();
  ~TSignalBlock();
  TSignalBlock(const TSignalBlock&) = delete;
  TSignalBlock& operator=(const TSignalBlock&) = delete;

 private:
  sigset_t Previous;
};

// Removes one file when one of the three signals arrives, from the
// registration until Forget or the end of its life; then the previous
// handlers are back. A signal that was ignored when the process started
// (as under nohup) stays ignored. Register and Forget are called inside a
// TSignalBlock.
class TRemoveOnSignal {
 public:
  TRemoveOnSignal() = default;
  ~TRemoveOnSignal();
  TRemoveOnSignal(const TRemoveOnSignal&) = delete;
  TRemoveOnSignal& operator=(const TRemoveOnSignal&) = delete;

  void Register(const std::string& path);
  void Forget();

 private:
  bool Installed = false;
  struct sigaction Previous[3];
};

}  // namespace vell
