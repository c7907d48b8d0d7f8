#pragma once
// The command line's files. Paths are UTF-8 on every system.
//
// TSystemFile and the functions on paths after it are the system's part,
// in file_io_native.cpp and file_io_win32.cpp; everything else here and in
// command_output.h is built on them and is the same on every system.
//
// Each input is opened once, and its kind, size and identity come from the
// open file itself, so what is checked is what is read. Reads go through
// bounded buffers and are exact: a short read is an error naming the file,
// never less data.

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "container/file.h"
#include "toolkit/writers/writers_byte_stream.h"

#ifndef _WIN32
#include "base/file_descriptor.h"
#endif

namespace vell {

// A call to the system failed. The text is the system's reason ("No such
// file or directory"); the caller says what it was doing.
class ESystemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which file an open file is, under any of its names: its device and inode
// on the host, its volume's serial number and its index there on Windows.
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Index = 0;
  bool operator==(const TFileIdentity&) const = default;
};

struct TFileStatus {
  // "" for a regular file; else what it is, for a message: "a directory",
  // "a pipe" (a FIFO), "a device", ...
  std::string Kind;
  uint64_t Size = 0;
  TFileIdentity Identity;
};

// An open file of the system, closed when it ends. Every failure raises
// ESystemError.
class TSystemFile {
 public:
  TSystemFile() = default;
  ~TSystemFile();
  TSystemFile(const TSystemFile&) = delete;
  TSystemFile& operator=(const TSystemFile&) = delete;

  // Opens `path` for reading whatever it is: a directory, a device or a
  // FIFO opens too (without waiting for a writer), so that Status can tell
  // it from a file.
  void OpenToRead(const std::string& path);
  // Creates a new file for writing whose name is `base` and a suffix of its
  // own, and returns that name. Where the suffix would make the name too
  // long for its folder, the end of `base`'s last part is cut off so that
  // the name is no longer than `base`: a final name that fits has a
  // temporary one. Only its owner can use it until Finish; it can be
  // removed while it is open.
  std::string CreateUnique(const std::string& base);

  TFileStatus Status() const;
  // Reads up to `size` bytes at `offset`: fewer only at the end of the file.
  size_t ReadAt(uint64_t offset, void* buffer, size_t size);
  // Writes all `size` bytes at `offset`.
  void WriteAt(uint64_t offset, const void* data, size_t size);
  // Gives a file made by CreateUnique the permissions of any new file of
  // the user's, executable when `executable` (the host's umask decides),
  // and waits until its data is on the disk.
  void Finish(bool executable);
  // Closes the file now. A failure here can mean that data written did not
  // reach the file.
  void Close();

 private:
#ifdef _WIN32
  void* Handle = nullptr;  // a HANDLE
#else
  TFileDescriptor Descriptor;
#endif
};

// The status of what `path` names; false when there is nothing.
bool QueryPath(const std::string& path, TFileStatus& status);
// The file that replacing `path` replaces: on the host, the one its
// symbolic links lead to, which need not exist; on Windows `path` itself
// (a link there is replaced, not followed).
std::string FollowLinks(const std::string& path);
// Renames `from` over `to`, replacing it whole. On Windows, while another
// process holds either file (a virus scanner that opened the new file),
// it tries again for a few seconds before it gives up.
void RenameOver(const std::string& from, const std::string& to);

enum TAttemptResult { arDone, arHeld, arFailed };
// The longest a file held by another process is waited for, in all.
constexpr unsigned kHeldFileWaitMs = 5000;
// Repeats `attempt` while it says arHeld, sleeping between the attempts
// through `sleep` (in milliseconds, growing from 10 to 500), until
// kHeldFileWaitMs have been slept; then gives up. Returns the result of
// the last attempt.
TAttemptResult RetryWhileHeld(const std::function<TAttemptResult()>& attempt,
                              const std::function<void(unsigned)>& sleep);
// Removes `path` if it can; a failure is not reported.
void RemoveFile(const std::string& path);

class TInputFile {
 public:
  // Opens `path`, called `what` ("setup engine", "file data", ...) in every
  // message. Raises EBuildError when it cannot be opened or is not a
  // regular file (a directory, a device, a pipe or a socket).
  TInputFile(const std::string& path, const std::string& what);
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  const std::string& Path() const { return FilePath; }
  const std::string& What() const { return Name; }
  uint64_t Size() const { return FileSize; }
  // Which file this is: the same file under any name.
  const TFileIdentity& Identity() const { return FileIdentity; }

  // Reads `size` bytes at `offset`. Raises EBuildError naming the file on
  // a read error and when the file ends before them.
  void ReadAt(uint64_t offset, void* buffer, size_t size);
  // Reads what is there at `offset`, up to `size` bytes: fewer only at the
  // end of the file.
  size_t ReadSome(uint64_t offset, void* buffer, size_t size);
  // The whole file, for an input that is held in memory. Raises before
  // reading when it is larger than `limit`, with `tooLarge` as the reason.
  std::string ReadAll(uint64_t limit, const std::string& tooLarge);
  // Raises when the file has grown past Size() since it was opened.
  void CheckUnchanged();

  // "the setup engine PATH"
  std::string Named() const { return "the " + Name + " " + FilePath; }

 private:
  std::string FilePath;
  std::string Name;
  TSystemFile File;
  uint64_t FileSize = 0;
  TFileIdentity FileIdentity;
};

// An input file front to back, for the setup writer; checks at its end
// that the file did not change while it was read.
class TInputFileSource : public TByteSource {
 public:
  explicit TInputFileSource(TInputFile& file) : File(file) {}
  uint64_t Size() const override { return File.Size(); }
  void ReadNext(void* buffer, size_t size) override;

 private:
  TInputFile& File;
  uint64_t Position = 0;
};

// An input file through the loader's file interface, for the inspector:
// read through one bounded buffer, wherever the reader seeks. A read fault
// raises EFileError and is kept, so that the caller can tell a file it
// could not read from a file with a defect.
class TInputFileReader : public TCustomFile {
 public:
  explicit TInputFileReader(TInputFile& file);

  uint64_t QueryPosition() override { return Position; }
  uint64_t QuerySize() override { return File.Size(); }
  uint32_t Read(void* buffer, uint32_t count) override;
  void SeekTo(uint64_t position) override { Position = position; }
  // The inputs are never written.
  void Write(const void* buffer, uint32_t count) override;

  // The first read fault, or "".
  const std::string& Failure() const { return FirstFailure; }
  // Bytes of the file read so far, each counted once however often it
  // was read.
  uint64_t BytesRead() const { return Consumed; }
  // Told BytesRead() after each read from the file, for a progress display.
  std::function<void(uint64_t)> OnRead;

 private:
  static constexpr size_t kBufferSize = 64 * 1024;

  // Notes that bytes `start` to `end` were read from the file.
  void Count(uint64_t start, uint64_t end);

  TInputFile& File;
  uint64_t Position = 0;
  std::string Buffer;
  uint64_t BufferStart = 0;  // file offset of Buffer[0]
  std::string FirstFailure;
  uint64_t Consumed = 0;
  std::map<uint64_t, uint64_t> ReadRanges;  // start to end of what was read, apart
};

}  // namespace vell
