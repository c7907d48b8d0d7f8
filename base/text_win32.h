#pragma once
// The system's own conversions between a code page and UTF-16, each in one
// call: what every loader layer that meets a code page needs.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vell {

// `bytes` in code page `codePage` (CP_ACP: the ANSI code page) as UTF-16,
// by MultiByteToWideChar with `flags`; empty when that fails.
std::wstring CodePageToWide(uint32_t codePage, uint32_t flags, const std::string& bytes);

// `length` UTF-16 units in code page `codePage`, by WideCharToMultiByte
// with `flags` and no default character; empty when that fails.
std::string WideToCodePage(uint32_t codePage, uint32_t flags, const wchar_t* text, size_t length);

}  // namespace vell
