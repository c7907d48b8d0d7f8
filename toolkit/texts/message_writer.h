#pragma once
// The writing side of a language's message data: the 80-byte header
// (signature, count, size and its complement, CRC-32) and the texts.

#include <string>
#include <vector>

namespace vell {

// Message data holding exactly the 207 given texts, in the language's code
// page. Raises EBuildError for another number of texts or a text holding a
// NUL byte.
std::string BuildMessageData(const std::vector<std::string>& texts);

}  // namespace vell
