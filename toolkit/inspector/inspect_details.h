#pragma once
// Plain-text pieces of the inspector's report.

#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

// `bytes` in double quotes: printable ASCII as it is, everything else as
// \xNN, cut after `limit` bytes with "..." appended.
std::string QuoteBytes(std::string_view bytes, size_t limit = 120);

// UTF-8 `text` in double quotes: CR, LF, tab, quote and backslash escaped
// as in C, other control bytes as \xNN, cut after about `limit` bytes (at a
// character's start) with "..." appended.
std::string QuoteText(std::string_view text, size_t limit = 240);

std::string Hex32(uint32_t value);

// Why the loader refuses this message data, in the order of its checks, and
// where (a byte offset inside the data); "" when every check holds.
std::string DescribeMessageDataDefect(std::string_view data);

}  // namespace vell
