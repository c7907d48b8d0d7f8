#pragma once
// Conversion between translators' UTF-8 text and the Windows ANSI code page
// that a language's texts are stored in.

#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

// Code pages the builder can write: 0 (plain ASCII, usable with any system
// code page), 874 (Thai), 932 (Japanese), 936 (Simplified Chinese), 949
// (Korean), 950 (Traditional Chinese) and 1250 to 1258.
bool IsSupportedCodePage(uint32_t codePage);

// "code page N is not supported (...)", listing the supported ones.
std::string UnsupportedCodePageText(uint32_t codePage);

// `utf8` in code page `codePage`, byte for byte what Windows' own
// conversion gives without best-fit guesses. Raises EBuildError for
// malformed UTF-8, for a character the code page cannot hold (naming it as
// U+XXXX), or for a code page that is not supported.
std::string EncodeAnsi(std::string_view utf8, uint32_t codePage);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF), the form EncodeAnsi takes.
bool IsValidUtf8(std::string_view text);

// `bytes` stored in code page `codePage`, as UTF-8. Never raises: a byte
// that starts no character of the code page, and every byte of text in an
// unsupported code page above ASCII, becomes U+FFFD.
std::string DecodeFromCodePage(uint32_t codePage, std::string_view bytes);

}  // namespace vell
