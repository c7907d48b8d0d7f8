#include <windows.h>

#include "base/system_error.h"

namespace vell {

std::string SystemErrorText(uint32_t code) {
  char buffer[1024];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                               FORMAT_MESSAGE_ARGUMENT_ARRAY,
                           nullptr, code, 0, buffer, sizeof buffer, nullptr);
  while (n > 0 && (uint8_t(buffer[n - 1]) <= 0x20 || buffer[n - 1] == '.')) --n;
  return std::string(buffer, n);
}

void RaiseWin32Failure(int messageNumber) {
  const DWORD code = GetLastError();
  RaiseWin32Failure(messageNumber, code);
}

}  // namespace vell
