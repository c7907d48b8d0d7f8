#pragma once
// The setup executable as the command line writes it: into a temporary
// file in the folder of the output, renamed into place only when it is
// whole. Whatever happens before (an error, an exception, SIGINT, SIGTERM
// or SIGHUP), the temporary file is removed and the output stays as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/command/command_signals.h"
#include "toolkit/writers/writers_byte_stream.h"

namespace vell {

class TInputFile;

class TOutputFile : public TByteSink {
 public:
  // Checks where `path` leads and creates the temporary file beside that.
  // A symbolic link is followed to the file it names, which is replaced.
  // Raises EBuildError when the output exists and is not a regular file (a
  // directory, a device, a FIFO or a socket), when it is the same file as
  // one of `inputs`, or when no file can be created in its folder.
  TOutputFile(const std::string& path, const std::vector<const TInputFile*>& inputs);
  ~TOutputFile() override;
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Append(const void* data, size_t size) override;
  void Overwrite(uint64_t offset, const void* data, size_t size) override;
  uint64_t Size() const override { return Written + Pending.size(); }
  using TByteSink::Append;

  // Writes what is buffered, makes the file executable for everyone the
  // umask allows, syncs it and renames it over the output. Raises
  // EBuildError when any step fails; the temporary file is then removed.
  void Commit();

  // The file that is replaced: the output with its links followed.
  const std::string& Target() const { return TargetPath; }

 private:
  void Flush();
  void WriteAll(const char* data, size_t size, uint64_t offset);
  [[noreturn]] void Fail(int error) const;

  std::string TargetPath;
  std::string TempPath;
  int Fd = -1;
  uint64_t Written = 0;  // bytes in the file; the rest are Pending
  std::string Pending;
  TRemoveOnSignal SignalCleanup;
};

}  // namespace vell
