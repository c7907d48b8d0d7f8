#pragma once
// The character structure of the ANSI code page that paths are written in.
// In a double-byte code page the second byte of a character may have the
// value of a backslash, so every path routine steps by characters.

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
};

// A Windows code page whose lead bytes are given by a table.
class TLeadByteCodePage : public TCodePage {
 public:
  // Inclusive ranges of lead bytes; none for a single-byte code page.
  explicit TLeadByteCodePage(std::initializer_list<std::pair<uint8_t, uint8_t>> leadRanges);
  bool IsLeadByte(uint8_t byte) const override { return LeadBytes[byte]; }
  // A trail byte may equal a lead byte, so the step back cannot look
  // backwards: it scans forward from the start.
  const char* PreviousChar(const char* start, const char* position) const override;

 private:
  std::array<bool, 256> LeadBytes{};
};

// Every byte is a character: code page 1252.
const TCodePage& SingleByteCodePage();
// Code page 932, whose lead bytes are 0x81-0x9F and 0xE0-0xFC.
const TCodePage& CodePage932();
// The system's ANSI code page on Windows; single-byte elsewhere.
const TCodePage& AnsiCodePage();

}  // namespace vell
