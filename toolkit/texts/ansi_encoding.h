#pragma once
// Conversion between translators' UTF-8 text and the Windows ANSI code page
// that a language's texts are stored in.

#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

// `utf8` in code page `codePage`, byte for byte what Windows' own
// conversion gives without best-fit guesses. Raises EBuildError for
// malformed UTF-8, for a character the code page cannot hold (naming it as
// U+XXXX), or for a code page that is not supported (code_pages.h).
std::string EncodeAnsi(std::string_view utf8, uint32_t codePage);

// `bytes` stored in code page `codePage`, as UTF-8. Never raises: a byte
// that starts no character of the code page, and every byte of text in an
// unsupported code page above ASCII, becomes U+FFFD.
std::string DecodeFromCodePage(uint32_t codePage, std::string_view bytes);

}  // namespace vell
