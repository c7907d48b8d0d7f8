#include "toolkit/texts/ansi_encoding.h"

#include <cstdio>
#include <memory>

#include "toolkit/errors/build_error.h"
#include "toolkit/texts/code_page_converter.h"
#include "toolkit/texts/code_pages.h"
#include "toolkit/texts/utf8.h"

namespace vell {

namespace {

// Windows fills the unassigned bytes of a code page with C1 controls or
// private-use characters so that any byte survives a round trip. Neither
// is text a translator writes, and iconv knows none of them: both sides
// treat them as not in the code page.
bool IsFiller(uint32_t c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF); }

constexpr uint32_t kReplacementCharacter = 0xFFFD;

std::string CodePointName(uint32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", unsigned(c));
  return name;
}

}  // namespace

std::string EncodeAnsi(std::string_view utf8, uint32_t codePage) {
  if (!IsSupportedCodePage(codePage)) throw EBuildError(UnsupportedCodePageText(codePage));
  std::unique_ptr<TCodePageConverter> converter;
  if (codePage != 0) converter = std::make_unique<TCodePageConverter>(codePage);
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const TUtf8Char decoded = DecodeUtf8At(utf8, pos);
    if (decoded.Length == 0) throw EBuildError("malformed UTF-8");
    const std::string_view written = utf8.substr(pos, decoded.Length);
    const uint32_t c = decoded.CodePoint;
    pos += decoded.Length;
    if (c < 0x80) {
      out += char(c);
      continue;
    }
    const std::string bytes = converter && !IsFiller(c) ? converter->Encode(c) : std::string();
    if (bytes.empty()) {
      std::string name = CodePointName(c);
      if (c >= 0xA0) name += " \"" + std::string(written) + "\"";
      throw EBuildError(name + " cannot be written in code page " + std::to_string(codePage) +
                        (codePage == 0 ? " (ASCII only)" : ""));
    }
    out += bytes;
  }
  return out;
}

std::string DecodeFromCodePage(uint32_t codePage, std::string_view bytes) {
  std::unique_ptr<TCodePageConverter> converter;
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
    for (size_t n = 1; converter && n <= longest && pos + n <= bytes.size(); ++n) {
      uint32_t decoded;
      if (converter->Decode(bytes.substr(pos, n), decoded) && !IsFiller(decoded)) {
        c = decoded;
        length = n;
        break;
      }
    }
    AppendUtf8(out, c);
    pos += length;
  }
  return out;
}

}  // namespace vell
