#include <windows.h>

#include "sysutil/code_page.h"

namespace vell {
namespace {

class TAnsiCodePage : public TCodePage {
 public:
  bool IsLeadByte(uint8_t byte) const override { return IsDBCSLeadByte(byte) != FALSE; }
  const char* PreviousChar(const char* start, const char* position) const override {
    return CharPrevA(start, position);
  }
  char16_t ToUtf16(const char* bytes, size_t count) const override { return CodePageCharToUtf16(CP_ACP, bytes, count); }
};

}  // namespace

const TCodePage& AnsiCodePage() {
  static const TAnsiCodePage codePage;
  return codePage;
}

char16_t CodePageCharToUtf16(uint32_t codePage, const char* bytes, size_t count) {
  wchar_t wide[2];
  const int n = MultiByteToWideChar(codePage, 0, bytes, int(count), wide, 2);
  return n == 1 ? char16_t(wide[0]) : 0;
}

}  // namespace vell
