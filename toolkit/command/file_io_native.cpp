#include "toolkit/command/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/exceptions.h"
#include "toolkit/pe/build_error.h"

namespace vell {
namespace {

constexpr uint32_t kErrorReadFault = 30;  // ERROR_READ_FAULT

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

const char* FileKindText(unsigned mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

TInputFile::TInputFile(const std::string& path, const std::string& what) : FilePath(path), Name(what) {
  // Non-blocking, so that opening a FIFO does not wait for a writer before
  // it can be refused.
  Fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (Fd < 0) {
    const int error = errno;
    throw EBuildError("cannot read " + Named() + ": " + Reason(error));
  }
  struct stat st;
  if (fstat(Fd, &st) != 0) {
    const int error = errno;
    close(Fd);
    throw EBuildError("cannot read " + Named() + ": " + Reason(error));
  }
  if (!S_ISREG(st.st_mode)) {
    close(Fd);
    throw EBuildError("cannot read " + Named() + ": it is " + FileKindText(st.st_mode) + ", not a file");
  }
  fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
  FileSize = uint64_t(st.st_size);
  FileDevice = uint64_t(st.st_dev);
  FileInode = uint64_t(st.st_ino);
}

TInputFile::~TInputFile() { close(Fd); }

size_t TInputFile::ReadSome(uint64_t offset, void* buffer, size_t size) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(Fd, out + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      throw EBuildError("cannot read " + Named() + ": " + Reason(error));
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return done;
}

void TInputFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
  const size_t done = ReadSome(offset, buffer, size);
  if (done != size)
    throw EBuildError("cannot read " + Named() + ": it ends after " + std::to_string(offset + done) +
                      " of its " + std::to_string(FileSize) + " bytes (it changed while vellpack read it)");
}

std::string TInputFile::ReadAll(uint64_t limit, const std::string& tooLarge) {
  if (FileSize > limit) throw EBuildError(Named() + " " + tooLarge);
  std::string bytes(size_t(FileSize), '\0');
  constexpr size_t kPiece = 1 << 20;
  for (uint64_t at = 0; at < FileSize; at += kPiece)
    ReadAt(at, &bytes[size_t(at)], size_t(std::min<uint64_t>(kPiece, FileSize - at)));
  CheckUnchanged();
  return bytes;
}

void TInputFile::CheckUnchanged() {
  char extra;
  if (ReadSome(FileSize, &extra, 1) != 0)
    throw EBuildError("cannot read " + Named() + ": it grew while vellpack read it");
}

void TInputFileSource::ReadNext(void* buffer, size_t size) {
  File.ReadAt(Position, buffer, size);
  Position += size;
  if (Position == File.Size()) File.CheckUnchanged();
}

TInputFileReader::TInputFileReader(TInputFile& file) : File(file) {}

uint32_t TInputFileReader::Read(void* buffer, uint32_t count) {
  const uint64_t size = File.Size();
  if (Position >= size || count == 0) return 0;
  const uint32_t wanted = uint32_t(std::min<uint64_t>(count, size - Position));
  auto* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  try {
    while (done < wanted) {
      const uint64_t at = Position + done;
      if (at < BufferStart || at >= BufferStart + Buffer.size()) {
        // Large reads bypass the buffer; small ones refill it.
        if (wanted - done >= kBufferSize) {
          File.ReadAt(at, out + done, wanted - done);
          Consumed += wanted - done;
          done = wanted;
          break;
        }
        Buffer.resize(size_t(std::min<uint64_t>(kBufferSize, size - at)));
        BufferStart = at;
        File.ReadAt(at, &Buffer[0], Buffer.size());
        Consumed += Buffer.size();
      }
      const size_t inBuffer = size_t(at - BufferStart);
      const uint32_t n = uint32_t(std::min<uint64_t>(wanted - done, Buffer.size() - inBuffer));
      std::memcpy(out + done, Buffer.data() + inBuffer, n);
      done += n;
    }
  } catch (const EBuildError& e) {
    Buffer.clear();
    if (FirstFailure.empty()) FirstFailure = e.what();
    throw EFileError(e.what(), kErrorReadFault);
  }
  Position += done;
  if (OnRead) OnRead(Consumed);
  return done;
}

void TInputFileReader::Write(const void*, uint32_t) {
  throw EFileError("cannot write " + File.Named() + ": it is only read", kErrorReadFault);
}

}  // namespace vell
