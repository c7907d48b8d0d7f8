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

}  // namespace vell
