#pragma once
// UTF-8, the form of every text a person gives the toolkit or reads from it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

struct TUtf8Char {
  uint32_t CodePoint = 0;
  size_t Length = 0;  // in bytes; 0 when the bytes are no character
};

// The character that starts at `pos` (< text.size()). Its length is 0 for
// what is not well-formed UTF-8: a byte that starts no character, a
// sequence cut short, an overlong form, a surrogate or a value past
// U+10FFFF.
TUtf8Char DecodeUtf8At(std::string_view text, size_t pos);

// True when all of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// True when `bytes` look like UTF-16 rather than UTF-8: they begin with a
// UTF-16 byte order mark, or a NUL is every other byte of their start (as
// in UTF-16 text of Latin letters without one).
bool LooksLikeUtf16(std::string_view bytes);

// Appends code point `c` (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, uint32_t c);

}  // namespace vell
