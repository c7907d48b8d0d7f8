#pragma once
// Files with 64-bit positions. Every failure is an EFileError carrying the
// Win32 error code; no operation returns an error code.

#include <cstdint>
#include <string>

#include "base/exceptions.h"

namespace vell {

constexpr uint32_t kErrorWriteFault = 29;  // ERROR_WRITE_FAULT: short write
constexpr uint32_t kErrorHandleEof = 38;   // ERROR_HANDLE_EOF: short ReadExact

enum TFileDisposition : uint8_t {
  dpCreateAlways,
  dpCreateNew,
  dpOpenExisting,
  dpOpenAlways,
  dpTruncateExisting,
};
enum TFileAccessMode : uint8_t { amRead, amWrite, amReadWrite };
enum TFileShareMode : uint8_t { smNone, smRead, smWrite, smReadWrite };

class TCustomFile {
 public:
  TCustomFile() = default;
  TCustomFile(const TCustomFile&) = delete;
  TCustomFile& operator=(const TCustomFile&) = delete;
  virtual ~TCustomFile() = default;

  virtual uint64_t QueryPosition() = 0;
  virtual uint64_t QuerySize() = 0;
  // Returns the number of bytes read: fewer than `count` near the end,
  // 0 at the end.
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  // Moving beyond the end of the file is not an error.
  virtual void SeekTo(uint64_t position) = 0;
  // Writes all `count` bytes or raises.
  virtual void Write(const void* buffer, uint32_t count) = 0;

  // Reads exactly `count` bytes; fewer raise EFileError code 38 after the
  // available bytes have been consumed.
  void ReadExact(void* buffer, uint32_t count);
  void SeekTo32(uint32_t offset) { SeekTo(offset); }

  // Raises EFileError with the system's text for `code`, or
  // "File I/O error <code>" when the system has none.
  [[noreturn]] static void RaiseFileError(uint32_t code);
#ifdef _WIN32
  [[noreturn]] static void RaiseLastFileError();
#endif
};

}  // namespace vell
