#include <iconv.h>

#include <string>

#include "sysutil/code_page.h"

namespace vell {

// Hosts have no ANSI code page of their own; paths there are single-byte.
const TCodePage& AnsiCodePage() { return SingleByteCodePage(); }

char16_t CodePageCharToUtf16(uint32_t codePage, const char* bytes, size_t count) {
  // glibc knows Windows' code page N as CPN.
  const std::string name = "CP" + std::to_string(codePage == 0 ? 1252 : codePage);
  const iconv_t converter = iconv_open("UTF-16LE", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[2] = {};
  for (size_t i = 0; i < count && i < sizeof in; ++i) in[i] = bytes[i];
  char out[8];
  char* inPtr = in;
  size_t inLeft = count < sizeof in ? count : sizeof in;
  char* outPtr = out;
  size_t outLeft = sizeof out;
  // The flush gives what a stateful code page (1255, 1258) holds back in
  // case a combining mark follows.
  const bool converted = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0 &&
                         iconv(converter, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
  iconv_close(converter);
  if (!converted || outPtr - out != 2) return 0;
  return char16_t(uint8_t(out[0]) | uint8_t(out[1]) << 8);
}

}  // namespace vell
