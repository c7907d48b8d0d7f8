#include "toolkit/texts/code_page_converter.h"

#include <windows.h>

#include <algorithm>

#include "toolkit/errors/build_error.h"

namespace vell {

namespace {

// UTF-16 of `c`; `units` holds one or two code units.
int ToUtf16(uint32_t c, wchar_t units[2]) {
  if (c < 0x10000) {
    units[0] = wchar_t(c);
    return 1;
  }
  c -= 0x10000;
  units[0] = wchar_t(0xD800 | c >> 10);
  units[1] = wchar_t(0xDC00 | (c & 0x3FF));
  return 2;
}

// The bytes of `units`, or empty when the code page lacks one of them.
// WC_NO_BEST_FIT_CHARS: a look-alike would read back as another character.
std::string ToCodePage(uint32_t codePage, const wchar_t* units, int count) {
  char bytes[16];
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units, count, bytes, sizeof bytes, nullptr,
                                    &usedDefault);
  if (n <= 0 || usedDefault) return {};
  return std::string(bytes, size_t(n));
}

// True when the character is its own composed form: not a compatibility
// stand-in for another (the Angstrom sign for Å, Hebrew presentation forms).
bool IsComposed(const wchar_t* units, int count) {
  wchar_t composed[8];
  const int n = NormalizeString(NormalizationC, units, count, composed, 8);
  return n == count && std::equal(units, units + count, composed);
}

// `letter` (decomposed, `n` units) as the base composed with its mark
// number `mark`, followed by the other marks in their order; empty when the
// code page lacks one of the parts.
std::string ComposedStart(uint32_t codePage, const wchar_t* letter, int n, int mark) {
  const wchar_t pair[2] = {letter[0], letter[mark]};
  wchar_t composed[4];
  const int m = NormalizeString(NormalizationC, pair, 2, composed, 4);
  if (m != 1) return {};
  std::string bytes = ToCodePage(codePage, composed, 1);
  for (int i = 1; i < n && !bytes.empty(); ++i) {
    if (i == mark) continue;
    const std::string markBytes = ToCodePage(codePage, letter + i, 1);
    bytes = markBytes.empty() ? std::string() : bytes + markBytes;
  }
  return bytes;
}

}  // namespace

struct TCodePageConverter::TState {
  uint32_t CodePage;
};

TCodePageConverter::TCodePageConverter(uint32_t codePage) : State(new TState{codePage}) {
  if (!IsValidCodePage(codePage)) throw EBuildError("code page " + std::to_string(codePage) + " has no conversion");
}

TCodePageConverter::~TCodePageConverter() = default;

std::string TCodePageConverter::Encode(uint32_t c) {
  wchar_t units[2];
  const int count = ToUtf16(c, units);
  std::string bytes = ToCodePage(State->CodePage, units, count);
  // Hebrew and Vietnamese text is stored as a letter followed by combining
  // marks: a composed letter the code page lacks goes in as a composed
  // start that it has (Ế as Ê and an acute accent, Ậ as Â and a dot below),
  // then the other marks.
  if (bytes.empty() && (State->CodePage == 1255 || State->CodePage == 1258) && IsComposed(units, count)) {
    wchar_t decomposed[8];
    const int n = NormalizeString(NormalizationD, units, count, decomposed, 8);
    for (int mark = 1; mark < n && bytes.empty(); ++mark) bytes = ComposedStart(State->CodePage, decomposed, n, mark);
    if (bytes.empty() && n > 1) bytes = ToCodePage(State->CodePage, decomposed, n);
  }
  return bytes;
}

bool TCodePageConverter::Decode(std::string_view bytes, uint32_t& c) {
  wchar_t units[4];
  const int n = MultiByteToWideChar(State->CodePage, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), units, 4);
  if (n == 1) {
    c = units[0];
    return true;
  }
  if (n == 2 && units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 && units[1] < 0xE000) {
    c = 0x10000 + ((uint32_t(units[0]) - 0xD800) << 10) + (uint32_t(units[1]) - 0xDC00);
    return true;
  }
  return false;
}

}  // namespace vell
