/*
 * Converts between UTF-8 and the UTF-16 of Windows' wide API, raising EBuildError on malformed
 * input rather than putting U+FFFD in its place, and uses these to lengthen file paths and to word
 * system error codes. Each conversion calls the system twice: first with no buffer to learn the
 * length, then into a string of exactly that size.
 */
#include "toolkit/command/utf16_win32.h"

#include <windows.h>

#include "toolkit/errors/build_error.h"

namespace vell {

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  // With MB_ERR_INVALID_CHARS a bad byte makes this sizing call return 0, so the throw below fires
  // before anything is allocated.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (n <= 0) throw EBuildError("\"" + std::string(utf8) + "\" is not valid UTF-8");
  std::wstring wide(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), &wide[0], n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) throw EBuildError("a text or file name is not valid UTF-16 (it has a lone surrogate)");
  std::string utf8(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), int(wide.size()), &utf8[0], n, nullptr, nullptr);
  return utf8;
}

std::wstring ExtendedPath(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0 || path.compare(0, 4, L"\\\\.\\") == 0) return path;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    // When the buffer is too small the call returns the size needed including the terminator, else
    // the length without it: a path resolving to 300 characters returns 301, the buffer grows to
    // 301, and the second call returns 300.
    const DWORD n = GetFullPathNameW(path.c_str(), DWORD(full.size()), &full[0], nullptr);
    if (n == 0) return path;  // the call that uses it says what is wrong
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  // A short path is returned as given, not in its absolute form, so relative and device names pass
  // through untouched.
  if (full.size() < MAX_PATH) return path;
  // "\\server\share\x" becomes "\\?\UNC\server\share\x": the two leading backslashes give way to
  // the UNC prefix.
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string WindowsErrorText(uint32_t error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", n);
  LocalFree(text);
  // Trims the system's ending, so "Access is denied.\r\n" becomes "Access is denied".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                              message.back() == L'.'))
    message.pop_back();
  if (message.empty()) return "error " + std::to_string(error);
  try {
    return Utf8FromWide(message);
  } catch (const EBuildError&) {
    return "error " + std::to_string(error);
  }
}

}  // namespace vell
