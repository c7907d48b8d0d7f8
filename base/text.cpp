#include "base/text.h"

namespace vell {
namespace {

constexpr uint32_t kReplacementChar = 0xFFFD;

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The full stops of other scripts, with the exclamation and question marks
// that end a sentence as they do; a '.' after one would end it twice.
constexpr char16_t kScriptFullStops[] = {
    u'\u3002', u'\uFF61', u'\uFE12',  // ideographic full stop; half-width, vertical
    u'\uFF0E', u'\uFE52',             // full-width and small full stop
    u'\uFF01', u'\uFE57', u'\uFE15',  // full-width, small and vertical exclamation mark
    u'\uFF1F', u'\uFE56', u'\uFE16',  // full-width, small and vertical question mark
    u'\u061F', u'\u06D4',             // Arabic question mark and full stop
    u'\u05C3',                        // Hebrew sof pasuq
};

bool IsScriptFullStop(uint32_t c) {
  for (const char16_t stop : kScriptFullStops)
    if (c == stop) return true;
  return false;
}

}  // namespace

TUtf8Char DecodeUtf8At(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return uint8_t(text[pos + i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  uint32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000;
  } else {
    return {};
  }
  if (length > text.size() - pos) return {};
  uint32_t c = lead & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    c = c << 6 | (byte(i) & 0x3Fu);
  }
  // Overlong forms, surrogates and values beyond Unicode are not text.
  if (c < minimum || IsSurrogate(c) || c > 0x10FFFF) return {};
  return {c, length};
}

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

std::string Utf16ToUtf8(const char16_t* units, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
    } else if (IsSurrogate(c)) {
      c = kReplacementChar;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const TUtf8Char d = DecodeUtf8At(utf8, pos);
    if (d.Length == 0) {
      out += char16_t(kReplacementChar);
      ++pos;
    } else if (d.CodePoint < 0x10000) {
      out += char16_t(d.CodePoint);
      pos += d.Length;
    } else {
      out += char16_t(0xD800 + ((d.CodePoint - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((d.CodePoint - 0x10000) & 0x3FF));
      pos += d.Length;
    }
  }
  return out;
}

std::string AppendFullStop(const std::string& text) {
  if (text.empty()) return text;
  // The last character starts at most three bytes before the last byte; a
  // byte that ends no character stands for itself, and above '.' it is no
  // full stop.
  size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && (uint8_t(text[start]) & 0xC0) == 0x80) --start;
  const TUtf8Char last = DecodeUtf8At(text, start);
  const uint32_t c = last.Length == text.size() - start ? last.CodePoint : uint8_t(text.back());
  if (c <= '.' || IsScriptFullStop(c)) return text;
  return text + '.';
}

}  // namespace vell
