#pragma once
// Interruptions while the command line writes its temporary output files:
// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU and SIGPIPE on the host,
// Ctrl-C, Ctrl-Break and the closing of the console on Windows. They remove
// every registered file and then end the process as the interruption would
// have, so that nothing is left behind and the exit status says what
// happened: by the same signal on the host, with STATUS_CONTROL_C_EXIT on
// Windows. While a file is registered, SIGXFSZ is ignored on the host: a
// write past the file size limit then fails with EFBIG, and the error path
// removes the files and says so.

#include <string>

#ifndef _WIN32
#include <signal.h>
#endif

namespace vell {

// Holds the interruptions off for its lifetime. Creating a temporary file
// and registering it happen inside one, and so do renaming it into place
// and forgetting it: an interruption never finds a file that is not
// registered yet, nor removes one that is already in place. On Windows,
// where the console's handler runs on a thread of its own, it is a lock
// that the handler takes too; the handler is in place from the first block
// on, and with no file registered it ends the process as the system's own
// would.
class TSignalBlock {
 public:
  TSignalBlock();
  ~TSignalBlock();
  TSignalBlock(const TSignalBlock&) = delete;
  TSignalBlock& operator=(const TSignalBlock&) = delete;

 private:
#ifndef _WIN32
  sigset_t Previous;
#endif
};

// Removes one file when an interruption arrives, from the registration
// until Forget or the end of its life; several may be registered at once
// (a setup and its depfile). On the host the handlers are installed with
// the first registration and the previous ones are back once the last is
// forgotten; a signal that was ignored when the process started (as under
// nohup) stays ignored. Register and Forget are called inside a
// TSignalBlock.
class TRemoveOnSignal {
 public:
  // How many files may be registered at once.
  static constexpr int kMostFiles = 4;

  TRemoveOnSignal() = default;
  ~TRemoveOnSignal();
  TRemoveOnSignal(const TRemoveOnSignal&) = delete;
  TRemoveOnSignal& operator=(const TRemoveOnSignal&) = delete;

  void Register(const std::string& path);
  void Forget();

 private:
  int Slot = -1;
};

}  // namespace vell
