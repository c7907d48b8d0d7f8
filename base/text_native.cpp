#include <iconv.h>

#include <cerrno>

#include "base/text.h"

namespace vell {

std::string CodePageToUtf8(uint32_t codePage, const std::string& bytes) {
  // glibc's UTF-8 takes forms past U+10FFFF, which Windows refuses.
  constexpr uint32_t kUtf8CodePage = 65001;
  if (codePage == kUtf8CodePage) {
    const std::u16string units = Utf8ToUtf16(bytes);
    return Utf16ToUtf8(units.data(), units.size());
  }
  // glibc knows Windows' code page N as CPN; one it does not know reads as
  // the system's, 1252, as on Windows.
  const std::string name = "CP" + std::to_string(codePage == 0 ? 1252 : codePage);
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) converter = iconv_open("UTF-8", "CP1252");
  if (converter == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out;
  char buffer[256];
  char* outPtr;
  size_t outLeft;
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    outPtr = buffer, outLeft = sizeof buffer;
    const size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, size_t(outPtr - buffer));
    if (result == size_t(-1) && errno != E2BIG) {
      // A byte that starts no character, or a character cut short.
      out += "\xEF\xBF\xBD";
      ++in, --inLeft;
    }
  }
  // What a stateful code page (1255, 1258) holds back in case a combining
  // mark follows.
  outPtr = buffer, outLeft = sizeof buffer;
  iconv(converter, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, size_t(outPtr - buffer));
  iconv_close(converter);
  return out;
}

}  // namespace vell
