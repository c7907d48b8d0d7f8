#include "base/text_win32.h"

#include <windows.h>

#include "base/text.h"

namespace vell {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

std::wstring CodePageToWide(uint32_t codePage, uint32_t flags, const std::string& bytes) {
  if (bytes.empty()) return {};
  const int length = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), wide.data(), length);
  return wide;
}

std::string WideToCodePage(uint32_t codePage, uint32_t flags, const wchar_t* text, size_t length) {
  if (length == 0) return {};
  const int size = WideCharToMultiByte(codePage, flags, text, int(length), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string bytes(size_t(size), '\0');
  WideCharToMultiByte(codePage, flags, text, int(length), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::string CodePageToUtf8(uint32_t codePage, const std::string& bytes) {
  // No flags: a byte that starts no character becomes what MessageBoxA and
  // the other ANSI functions make of it, and only a code page the system
  // cannot convert (one not installed) fails. Such texts read as they did
  // through the ANSI functions: in the system's code page.
  std::wstring wide = CodePageToWide(codePage, 0, bytes);
  if (wide.empty()) wide = CodePageToWide(CP_ACP, 0, bytes);
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide.data()), wide.size());
}

}  // namespace vell
