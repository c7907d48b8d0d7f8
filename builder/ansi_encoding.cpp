#include "builder/ansi_encoding.h"

#include <cstdio>

#include "builder/build_error.h"

namespace vell {

namespace {

// Code page 1252 bytes 0x80 to 0x9F; 0 marks the five unassigned bytes.
// Every other byte stands for the code point of the same number.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::string CodePointName(uint32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", unsigned(c));
  return name;
}

// Decodes one character at `pos` and moves past it.
uint32_t NextCodePoint(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return uint8_t(s[i]); };
  const uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  size_t extra;
  uint32_t c;
  uint32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07u, minimum = 0x10000;
  } else {
    throw EBuildError("malformed UTF-8");
  }
  if (pos + extra >= s.size()) throw EBuildError("malformed UTF-8");
  for (size_t i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) throw EBuildError("malformed UTF-8");
    c = c << 6 | (byte(pos + i) & 0x3Fu);
  }
  // Overlong forms, surrogates and values beyond Unicode are not text.
  if (c < minimum || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) throw EBuildError("malformed UTF-8");
  pos += extra + 1;
  return c;
}

int EncodeCp1252(uint32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] != 0 && kCp1252High[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

bool IsSupportedCodePage(uint32_t codePage) { return codePage == 0 || codePage == 1252; }

std::string EncodeAnsi(std::string_view utf8, uint32_t codePage) {
  if (!IsSupportedCodePage(codePage)) {
    throw EBuildError("code page " + std::to_string(codePage) + " is not supported (0 or 1252)");
  }
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const uint32_t c = NextCodePoint(utf8, pos);
    const int b = codePage == 1252 ? EncodeCp1252(c) : (c < 0x80 ? int(c) : -1);
    if (b < 0) {
      throw EBuildError(CodePointName(c) + " cannot be written in code page " + std::to_string(codePage) +
                        (codePage == 0 ? " (ASCII only)" : ""));
    }
    out += char(b);
  }
  return out;
}

}  // namespace vell
