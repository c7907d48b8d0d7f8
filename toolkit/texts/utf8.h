#pragma once
// UTF-8, the form of every text a person gives the toolkit or reads from it.

#include <string_view>

// One character at a time, as the loader reads its texts: DecodeUtf8At and
// AppendUtf8.
#include "base/text.h"

namespace vell {

// True when all of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace vell
