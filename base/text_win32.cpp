#include <windows.h>

#include "base/text.h"

namespace vell {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

std::string CodePageToUtf8(uint32_t codePage, const std::string& bytes) {
  if (bytes.empty()) return {};
  // No flags: a byte that starts no character becomes what MessageBoxA and
  // the other ANSI functions make of it, and only a code page the system
  // cannot convert (one not installed) fails. Such texts read as they did
  // through the ANSI functions: in the system's code page.
  int length = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  if (length <= 0) {
    codePage = CP_ACP;
    length = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  }
  if (length <= 0) return {};
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), length);
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

}  // namespace vell
