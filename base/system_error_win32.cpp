#include <windows.h>

#include "base/platform_win32.h"
#include "base/system_error.h"
#include "base/text.h"

namespace vell {
namespace {

constexpr DWORD kFormatFlags =
    FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY;

// The length without trailing blanks, control characters and periods.
template <class TChar>
DWORD TrimmedLength(const TChar* text, DWORD length) {
  while (length > 0 && (unsigned(text[length - 1]) <= 0x20 || text[length - 1] == '.')) --length;
  return length;
}

}  // namespace

std::string SystemErrorText(uint32_t code) {
  // The older platform's FormatMessageW is a stub.
  if (!IsNtPlatform()) {
    char buffer[1024];
    const DWORD n = FormatMessageA(kFormatFlags, nullptr, code, 0, buffer, sizeof buffer, nullptr);
    return CodePageToUtf8(CP_ACP, std::string(buffer, TrimmedLength(buffer, n)));
  }
  // In UTF-16, so that the system's own language reads right whatever the
  // ANSI code page.
  wchar_t buffer[1024];
  const DWORD n = FormatMessageW(kFormatFlags, nullptr, code, 0, buffer, 1024, nullptr);
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(buffer), TrimmedLength(buffer, n));
}

void RaiseWin32Failure(int messageNumber) {
  const DWORD code = GetLastError();
  RaiseWin32Failure(messageNumber, code);
}

}  // namespace vell
