#pragma once
// UTF-8, the form of every text a person gives the toolkit or reads from it.

#include <string_view>

// One character at a time, as the loader reads its texts: DecodeUtf8At and
// AppendUtf8.
#include "base/text.h"

namespace vell {

// True when all of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// True when `bytes` look like UTF-16 rather than UTF-8: they begin with a
// UTF-16 byte order mark, or a NUL is every other byte of their start (as
// in UTF-16 text of Latin letters without one).
bool LooksLikeUtf16(std::string_view bytes);

}  // namespace vell
