#pragma once
// UTF-8, the toolkit's form of every text and path, and UTF-16, the form of
// Windows' wide API.

#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

// Raises EBuildError when `utf8` is not valid UTF-8.
std::wstring WideFromUtf8(std::string_view utf8);
// Raises EBuildError when `wide` is not valid UTF-16 (a lone surrogate,
// which NTFS allows in a file name).
std::string Utf8FromWide(std::wstring_view wide);

// `path` as the wide file API takes it at any length. Once it is made
// absolute, a path of MAX_PATH characters or more gets the \\?\ prefix
// (\\?\UNC\ for a share), which lifts that limit even where the system
// does not honour the program's long-path manifest; a shorter one is left
// as it is, so that device names such as NUL keep their meaning.
std::wstring ExtendedPath(const std::wstring& path);
// ExtendedPath of UTF-8 `path`.
inline std::wstring WidePath(std::string_view path) { return ExtendedPath(WideFromUtf8(path)); }

// The system's text for Win32 error `error`, as strerror gives it on the
// host: UTF-8, without the final full stop and line end.
std::string WindowsErrorText(uint32_t error);

}  // namespace vell
