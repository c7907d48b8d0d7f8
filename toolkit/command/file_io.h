#pragma once
// The command line's input files. Each is opened once, and its kind and
// size come from the open file itself (fstat), so what is checked is what
// is read. Reads go through bounded buffers and are exact: a short read is
// an error naming the file, never less data.

#include <cstdint>
#include <functional>
#include <string>

#include "container/file.h"
#include "toolkit/writers/writers_byte_stream.h"

namespace vell {

// What a file of st_mode `mode` is, for a message: "a directory", "a
// character device", "a FIFO", ...
const char* FileKindText(unsigned mode);

class TInputFile {
 public:
  // Opens `path`, called `what` ("setup engine", "file data", ...) in every
  // message. Raises EBuildError when it cannot be opened or is not a
  // regular file (a directory, a device, a FIFO or a socket).
  TInputFile(const std::string& path, const std::string& what);
  ~TInputFile();
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  const std::string& Path() const { return FilePath; }
  const std::string& What() const { return Name; }
  uint64_t Size() const { return FileSize; }
  // Which file this is (st_dev, st_ino): the same file under any name.
  uint64_t Device() const { return FileDevice; }
  uint64_t Inode() const { return FileInode; }

  // Reads `size` bytes at `offset`, looping on short reads and retrying on
  // EINTR. Raises EBuildError naming the file on a read error and when the
  // file ends before them.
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
  int Fd = -1;
  uint64_t FileSize = 0;
  uint64_t FileDevice = 0;
  uint64_t FileInode = 0;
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
  // Bytes read from the file so far.
  uint64_t BytesRead() const { return Consumed; }
  // Told BytesRead() after each read from the file, for a progress display.
  std::function<void(uint64_t)> OnRead;

 private:
  static constexpr size_t kBufferSize = 64 * 1024;

  TInputFile& File;
  uint64_t Position = 0;
  std::string Buffer;
  uint64_t BufferStart = 0;  // file offset of Buffer[0]
  std::string FirstFailure;
  uint64_t Consumed = 0;
};

}  // namespace vell
