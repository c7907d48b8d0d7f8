#include "toolkit/texts/utf8.h"

namespace vell {

bool IsValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = DecodeUtf8At(text, pos).Length;
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

bool LooksLikeUtf16(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return true;
  // Four characters are enough to tell, and text of fewer is no file anyway.
  constexpr size_t kLooked = 8;
  if (bytes.size() < kLooked) return false;
  bool evenNul = true, oddNul = true;
  for (size_t i = 0; i < kLooked; ++i) {
    const bool nul = bytes[i] == '\0';
    if (i % 2 == 0) evenNul &= nul, oddNul &= !nul;
    else oddNul &= nul, evenNul &= !nul;
  }
  return evenNul || oddNul;
}

}  // namespace vell
