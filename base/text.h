#pragma once
// The texts the loader shows travel as UTF-8 from where they are made to the
// box that shows them. A language's messages, the system's texts and the
// paths each come in a code page of their own, and one error text may join
// all three (message 96 names a path and the system's reason), so each part
// is converted on its own as the text is made.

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

// Appends code point `c` (at most U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, uint32_t c);

// `count` UTF-16 units as UTF-8; a surrogate without its partner becomes
// U+FFFD.
std::string Utf16ToUtf8(const char16_t* units, size_t count);
// The UTF-16 units of `utf8`; each byte that starts no character becomes
// U+FFFD.
std::u16string Utf8ToUtf16(const std::string& utf8);

// `bytes` written in Windows code page `codePage` (0: the system's ANSI code
// page), as UTF-8: on Windows by the system's own conversion, the one the
// ANSI functions use; elsewhere by the C library's, where the system's code
// page is 1252. A code page that cannot be converted is read as the
// system's.
std::string CodePageToUtf8(uint32_t codePage, const std::string& bytes);

// `text` (UTF-8) with a final period when its last character is above '.',
// so that letters, digits, '?' and ':' get one while '.', '!', ')', quotes
// and blanks do not; nor does a full stop of another script (。 ！ ？ ؟ and
// their kin).
std::string AppendFullStop(const std::string& text);

}  // namespace vell
