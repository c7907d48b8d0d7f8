/*
 * Reads an exact count and raises file errors, falling back to a numbered text when the system has
 * none for the code.
 */
#include "container/file.h"

#include "base/system_error.h"

namespace vell {

void TCustomFile::ReadExact(void* buffer, uint32_t count) {
  if (Read(buffer, count) != count) RaiseFileError(kErrorHandleEof);
}

void TCustomFile::RaiseFileError(uint32_t code) {
  std::string message = SystemErrorText(code);
  if (message.empty()) message = "File I/O error " + std::to_string(int32_t(code));
  throw EFileError(message, code);
}

}  // namespace vell
