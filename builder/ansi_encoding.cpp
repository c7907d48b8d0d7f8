/*
 * Converts text between UTF-8 and Windows code pages one character at a time. NextCodePoint checks
 * and decodes UTF-8. EncodeAnsi passes ASCII through and asks a TCodePageConverter for the bytes
 * of every other character. DecodeFromCodePage goes the other way and turns every byte sequence
 * the converter rejects into U+FFFD. Code page 0 gets no converter, so it holds ASCII only, and
 * filler code points are refused in both directions.
 */
#include "builder/ansi_encoding.h"

#include <cstdio>
#include <memory>

#include "builder/build_error.h"
#include "builder/code_page_converter.h"

namespace vell {

namespace {

constexpr uint32_t kCodePages[] = {0, 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

// Code pages whose characters may take two bytes.
bool IsDoubleByteCodePage(uint32_t codePage) {
  // DecodeFromCodePage uses this to try a two-byte reading after the one-byte one fails; every
  // other supported page is read one byte at a time.
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// Windows fills the unassigned bytes of a code page with C1 controls or
// private-use characters so that any byte survives a round trip. Neither
// is text a translator writes, and iconv knows none of them: both sides
// treat them as not in the code page.
bool IsFiller(uint32_t c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF); }

// Callers pass values NextCodePoint accepted or U+FFFD. For example, U+00E9 takes the two-byte
// branch: 0xC0 | (0xE9 >> 6) gives 0xC3 and 0x80 | (0xE9 & 0x3F) gives 0xA9.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

constexpr uint32_t kReplacementCharacter = 0xFFFD;

std::string CodePointName(uint32_t c) {
  char name[16];
  // %04X pads to at least four digits, so 0xE9 prints as "U+00E9" and 0x1F600 as "U+1F600".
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
  // The lead byte's high bits give the count of continuation bytes, its low bits give the top of
  // the value, and the minimum catches overlong forms.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07u, minimum = 0x10000;
  } else {
    throw EBuildError("malformed UTF-8");
  }
  // The last continuation byte sits at pos + extra, so that index must be below size. For "a\xC3",
  // 1 + 1 equals size 2, so the input is rejected.
  if (pos + extra >= s.size()) throw EBuildError("malformed UTF-8");
  for (size_t i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) throw EBuildError("malformed UTF-8");
    // For C3 A9 this builds (3 << 6) | 0x29 = 0xE9, which is at least the minimum 0x80. For C0 AF
    // it builds 0x2F, which is below it.
    c = c << 6 | (byte(pos + i) & 0x3Fu);
  }
  // Overlong forms, surrogates and values beyond Unicode are not text.
  if (c < minimum || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) throw EBuildError("malformed UTF-8");
  // pos moves only after every check holds, so after a throw it still points at the lead byte.
  pos += extra + 1;
  return c;
}

}  // namespace

bool IsSupportedCodePage(uint32_t codePage) {
  for (const uint32_t known : kCodePages)
    if (known == codePage) return true;
  return false;
}

std::string UnsupportedCodePageText(uint32_t codePage) {
  return "code page " + std::to_string(codePage) +
         " is not supported (0, 874, 932, 936, 949, 950 or 1250 to 1258)";
}

std::string EncodeAnsi(std::string_view utf8, uint32_t codePage) {
  if (!IsSupportedCodePage(codePage)) throw EBuildError(UnsupportedCodePageText(codePage));
  std::unique_ptr<TCodePageConverter> converter;
  // With code page 0 the converter stays null, so every non-ASCII character fails below with the
  // "(ASCII only)" note.
  if (codePage != 0) converter = std::make_unique<TCodePageConverter>(codePage);
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const size_t start = pos;
    const uint32_t c = NextCodePoint(utf8, pos);
    if (c < 0x80) {
      out += char(c);
      continue;
    }
    // An empty result from Encode counts as "no bytes for this character". Filler code points get
    // the same result without asking the converter.
    const std::string bytes = converter && !IsFiller(c) ? converter->Encode(c) : std::string();
    if (bytes.empty()) {
      std::string name = CodePointName(c);
      // Below U+00A0 the character is a C1 control, so only its number is given. From U+00A0 on,
      // its own UTF-8 bytes follow in quotes.
      if (c >= 0xA0) name += " \"" + std::string(utf8.substr(start, pos - start)) + "\"";
      throw EBuildError(name + " cannot be written in code page " + std::to_string(codePage) +
                        (codePage == 0 ? " (ASCII only)" : ""));
    }
    out += bytes;
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  try {
    // NextCodePoint reports malformed input only by raising, so the raise is turned into false
    // here.
    for (size_t pos = 0; pos < text.size();) NextCodePoint(text, pos);
  } catch (const EBuildError&) {
    return false;
  }
  return true;
}

std::string DecodeFromCodePage(uint32_t codePage, std::string_view bytes) {
  std::unique_ptr<TCodePageConverter> converter;
  // An unsupported or zero code page leaves no converter instead of raising, so every byte above
  // ASCII then becomes U+FFFD.
  if (codePage != 0 && IsSupportedCodePage(codePage)) converter = std::make_unique<TCodePageConverter>(codePage);
  const size_t longest = IsDoubleByteCodePage(codePage) ? 2 : 1;
  std::string out;
  out.reserve(bytes.size());
  for (size_t pos = 0; pos < bytes.size();) {
    const uint8_t first = uint8_t(bytes[pos]);
    if (first < 0x80) {
      out += char(first);
      ++pos;
      continue;
    }
    // The one-byte reading first: a lead byte alone is no character.
    uint32_t c = kReplacementCharacter;
    size_t length = 1;
    // With no converter the loop body never runs. The loop also stops where a two-byte reading
    // would run past the end of the input.
    for (size_t n = 1; converter && n <= longest && pos + n <= bytes.size(); ++n) {
      uint32_t decoded;
      if (converter->Decode(bytes.substr(pos, n), decoded) && !IsFiller(decoded)) {
        c = decoded;
        length = n;
        break;
      }
    }
    AppendUtf8(out, c);
    // A rejected byte advances by one, so the byte after it gets its own reading.
    pos += length;
  }
  return out;
}

}  // namespace vell
