#pragma once
// The character structure of the ANSI code page that paths and texts are
// written in. In a double-byte code page the second byte of a character may
// have the value of a backslash, so every path routine steps by characters.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace vell {

class TCodePage {
 public:
  virtual ~TCodePage() = default;
  // True when `byte` starts a two-byte character.
  virtual bool IsLeadByte(uint8_t byte) const = 0;
  // The first byte of the character that ends just before `position`;
  // `start` itself when `position` is `start`. A lead byte directly before
  // `position` is a character of its own. (Not called CharPrev, a macro of
  // <windows.h>.)
  virtual const char* PreviousChar(const char* start, const char* position) const = 0;
  // The UTF-16 code unit of the one character in `bytes` (a single byte, or
  // a lead byte and its trail byte); 0 when the code page has none for them.
  virtual char16_t ToUtf16(const char* bytes, size_t count) const = 0;
};

// The character `bytes` stand for in Windows code page `codePage` (0: the
// system's ANSI code page), by the system's conversion on Windows and the
// C library's elsewhere, where 0 is code page 1252; 0 for none.
char16_t CodePageCharToUtf16(uint32_t codePage, const char* bytes, size_t count);

// Windows code page `number`, its lead bytes given by a table.
class TLeadByteCodePage : public TCodePage {
 public:
  // Inclusive ranges of lead bytes; none for a single-byte code page.
  TLeadByteCodePage(uint32_t number, std::initializer_list<std::pair<uint8_t, uint8_t>> leadRanges);
  bool IsLeadByte(uint8_t byte) const override { return LeadBytes[byte]; }
  // A trail byte may equal a lead byte, so the step back cannot look
  // backwards: it scans forward from the start.
  const char* PreviousChar(const char* start, const char* position) const override;
  char16_t ToUtf16(const char* bytes, size_t count) const override {
    return CodePageCharToUtf16(Number, bytes, count);
  }

 private:
  uint32_t Number;
  std::array<bool, 256> LeadBytes{};
};

// Every byte is a character: code page 1252.
const TCodePage& SingleByteCodePage();
// Code page 932, whose lead bytes are 0x81-0x9F and 0xE0-0xFC.
const TCodePage& CodePage932();
// The system's ANSI code page on Windows; single-byte elsewhere.
const TCodePage& AnsiCodePage();

}  // namespace vell
