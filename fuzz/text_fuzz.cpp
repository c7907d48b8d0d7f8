// The conversions of the texts the loader shows, over any bytes. First
// byte: which code page the rest is read in. UTF-16 units written as UTF-8
// come back the same but for lone surrogates, which become U+FFFD; a UTF-8
// text read as UTF-16 and written back is read the same again; and a final
// period is added at most once and as the last character decides.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// What reading `utf8` as UTF-16 and writing it back gives; the identity for
// what the conversions make.
std::string Normalised(const std::string& utf8) {
  const std::u16string units = vell::Utf8ToUtf16(utf8);
  return vell::Utf16ToUtf8(units.data(), units.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint32_t kCodePages[] = {1252, 932, 936, 1255, 1258, 65001};
  const uint32_t codePage = kCodePages[data[0] % (sizeof kCodePages / sizeof kCodePages[0])];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) units += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
  const std::u16string back = vell::Utf8ToUtf16(vell::Utf16ToUtf8(units.data(), units.size()));
  Require(back.size() == units.size());
  for (size_t i = 0; i < units.size(); ++i)
    Require(back[i] == units[i] || (units[i] >= 0xD800 && units[i] <= 0xDFFF && back[i] == 0xFFFD));

  const std::string normalised = Normalised(bytes);
  Require(Normalised(normalised) == normalised);

  const std::string text = vell::CodePageToUtf8(codePage, bytes);
  Require(Normalised(text) == text);

  for (const std::string* t : {&bytes, &text}) {
    const std::string sentence = vell::AppendFullStop(*t);
    Require(sentence == *t || sentence == *t + ".");
    if (t->empty()) {
      Require(sentence.empty());
    } else if (uint8_t(t->back()) < 0x80) {
      Require(sentence == *t + (uint8_t(t->back()) > '.' ? "." : ""));
    }
  }
  return 0;
}
