#pragma once
// Conversion of translators' UTF-8 text into the ANSI code page that a
// language's texts are stored in.

#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

// Code pages the builder can write: 0 (plain ASCII, usable with any system
// code page) and 1252 (Western European).
bool IsSupportedCodePage(uint32_t codePage);

// `utf8` in code page `codePage`. Raises EBuildError for malformed UTF-8, a
// character the code page cannot hold (naming it as U+XXXX), or a code page
// that is not supported.
std::string EncodeAnsi(std::string_view utf8, uint32_t codePage);

}  // namespace vell
