#pragma once
// An output of the command line, the setup executable or its depfile, as it
// is written: into a temporary file in the folder of the output, renamed
// into place only when it is whole (and when the run has several outputs,
// only once all of them are). Whatever happens before (an error, an
// exception, an interruption: see command_signals.h), the temporary file is
// removed and the output stays as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/command/command_signals.h"
#include "toolkit/command/file_io.h"
#include "toolkit/writers/writers_byte_stream.h"

namespace vell {

class TOutputFile : public TByteSink {
 public:
  // Checks where `path` leads and creates the temporary file beside that.
  // On the host a symbolic link is followed to the file it names, which is
  // replaced. Raises EBuildError when the output exists and is not a
  // regular file (a directory, a device, a pipe or a socket), when it is
  // one of `inputs` under any name, when it is where `sibling` (another
  // output of the same run) is written, or when no file can be created in
  // its folder. `what` names the output in messages ("setup").
  TOutputFile(const std::string& path, const std::string& what, const std::vector<const TInputFile*>& inputs,
              const TOutputFile* sibling = nullptr);
  ~TOutputFile() override;
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Append(const void* data, size_t size) override;
  void Overwrite(uint64_t offset, const void* data, size_t size) override;
  uint64_t Size() const override { return Written + Pending.size(); }
  using TByteSink::Append;

  // Writes what is buffered, makes the file readable (and with
  // `executable`, runnable) for everyone the umask allows, syncs and
  // closes it: then only MoveIntoPlace is left. Raises EBuildError when
  // any step fails.
  void Finish(bool executable);
  // Renames the finished file over the output. Raises EBuildError when it
  // cannot.
  void MoveIntoPlace();
  // Finish, then MoveIntoPlace. On any failure, here or before, the
  // temporary file is removed when the object ends.
  void Commit(bool executable) {
    Finish(executable);
    MoveIntoPlace();
  }

  // The file that is replaced: the output with its links followed.
  const std::string& Target() const { return TargetPath; }

 private:
  void Flush();
  void WriteAll(const char* data, size_t size, uint64_t offset);

  std::string What;
  std::string TargetPath;
  std::string TempPath;
  TSystemFile File;
  uint64_t Written = 0;  // bytes in the file; the rest are Pending
  std::string Pending;
  bool TargetExists = false;
  TFileIdentity TargetIdentity;  // when it exists
  TRemoveOnSignal SignalCleanup;
};

}  // namespace vell
