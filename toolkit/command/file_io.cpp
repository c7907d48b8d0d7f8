/*
 * Reads the command line's input files. TInputFile opens a path once, takes its kind, size and
 * identity from the open file, and turns each system failure or short read into an EBuildError
 * that names the file. TInputFileSource reads the file front to back and checks at the end that
 * nothing was appended. TInputFileReader serves seeks through a 64 KiB buffer, raises EFileError
 * while keeping the first message, and merges the ranges it has read so that BytesRead counts each
 * byte once.
 */
#include "toolkit/command/file_io.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/exceptions.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

constexpr uint32_t kErrorReadFault = 30;  // ERROR_READ_FAULT

}  // namespace

TAttemptResult RetryWhileHeld(const std::function<TAttemptResult()>& attempt,
                              const std::function<void(unsigned)>& sleep) {
  unsigned slept = 0;
  // Pauses run 10, 20, 40, 80, 160, 320, then 500 ms, with the last trimmed to what is left of
  // kHeldFileWaitMs: 630 + 8 × 500 + 370 = 5000. An attempt follows every sleep, so a file still
  // held after that returns arHeld.
  for (unsigned pause = 10;; pause = std::min(pause * 2, 500u)) {
    const TAttemptResult result = attempt();
    if (result != arHeld || slept >= kHeldFileWaitMs) return result;
    pause = std::min(pause, kHeldFileWaitMs - slept);
    sleep(pause);
    slept += pause;
  }
}

TInputFile::TInputFile(const std::string& path, const std::string& what) : FilePath(path), Name(what) {
  TFileStatus status;
  try {
    File.OpenToRead(path);
    status = File.Status();
  } catch (const ESystemError& e) {
    // A socket cannot be opened at all ("No such device or address"):
    // say what it is instead.
    TFileStatus named;
    // The name is looked up only for a clearer message. The EBuildError thrown here is not an
    // ESystemError, so it passes the inner catch, while a failed lookup leaves the open's reason.
    try {
      if (QueryPath(path, named) && !named.Kind.empty())
        throw EBuildError("cannot read " + Named() + ": it is " + named.Kind + ", not a file");
    } catch (const ESystemError&) {
      // The first reason stands.
    }
    throw EBuildError("cannot read " + Named() + ": " + e.what());
  }
  if (!status.Kind.empty()) throw EBuildError("cannot read " + Named() + ": it is " + status.Kind + ", not a file");
  FileSize = status.Size;
  FileIdentity = status.Identity;
}

size_t TInputFile::ReadSome(uint64_t offset, void* buffer, size_t size) {
  try {
    return File.ReadAt(offset, buffer, size);
  } catch (const ESystemError& e) {
    throw EBuildError("cannot read " + Named() + ": " + e.what());
  }
}

void TInputFile::ReadAt(uint64_t offset, void* buffer, size_t size) {
  const size_t done = ReadSome(offset, buffer, size);
  if (done != size)
    throw EBuildError("cannot read " + Named() + ": it ends after " + std::to_string(offset + done) +
                      " of its " + std::to_string(FileSize) + " bytes (it changed while vellpack read it)");
}

std::string TInputFile::ReadAll(uint64_t limit, const std::string& tooLarge) {
  // The limit is checked before anything is allocated or read. The file is then read in 1 MiB
  // pieces, followed by a look past the end.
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
  // A byte at the recorded size must not be there. A file that shrank is caught by the exact reads
  // instead.
  if (ReadSome(FileSize, &extra, 1) != 0)
    throw EBuildError("cannot read " + Named() + ": it grew while vellpack read it");
}

void TInputFileSource::ReadNext(void* buffer, size_t size) {
  File.ReadAt(Position, buffer, size);
  Position += size;
  // Only reaching the last byte exactly runs the check, so a source that is read only in part is
  // never checked.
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
      // On a miss, a rest of 64 KiB or more goes straight into the caller's memory. A smaller rest
      // refills the buffer from `at`, cut at the end of the file.
      if (at < BufferStart || at >= BufferStart + Buffer.size()) {
        // Large reads bypass the buffer; small ones refill it.
        if (wanted - done >= kBufferSize) {
          File.ReadAt(at, out + done, wanted - done);
          Count(at, at + (wanted - done));
          done = wanted;
          break;
        }
        Buffer.resize(size_t(std::min<uint64_t>(kBufferSize, size - at)));
        BufferStart = at;
        File.ReadAt(at, &Buffer[0], Buffer.size());
        Count(at, at + Buffer.size());
      }
      const size_t inBuffer = size_t(at - BufferStart);
      const uint32_t n = uint32_t(std::min<uint64_t>(wanted - done, Buffer.size() - inBuffer));
      std::memcpy(out + done, Buffer.data() + inBuffer, n);
      done += n;
    }
  } catch (const EBuildError& e) {
    // Dropping the buffer makes the next read fetch again. Only the first message is kept for
    // Failure.
    Buffer.clear();
    if (FirstFailure.empty()) FirstFailure = e.what();
    throw EFileError(e.what(), kErrorReadFault);
  }
  Position += done;
  if (OnRead) OnRead(Consumed);
  return done;
}

void TInputFileReader::Count(uint64_t start, uint64_t end) {
  // The ranges stay apart: one that touches or overlaps the new one is
  // merged into it, and only what was not counted yet is added.
  auto next = ReadRanges.upper_bound(start);
  if (next != ReadRanges.begin()) {
    const auto before = std::prev(next);
    if (before->second >= start) {
      start = before->first;
      end = std::max(end, before->second);
      Consumed -= before->second - before->first;
      ReadRanges.erase(before);
    }
  }
  for (next = ReadRanges.lower_bound(start); next != ReadRanges.end() && next->first <= end;) {
    end = std::max(end, next->second);
    Consumed -= next->second - next->first;
    next = ReadRanges.erase(next);
  }
  ReadRanges[start] = end;
  Consumed += end - start;
}

void TInputFileReader::Write(const void*, uint32_t) {
  throw EFileError("cannot write " + File.Named() + ": it is only read", kErrorReadFault);
}

}  // namespace vell
