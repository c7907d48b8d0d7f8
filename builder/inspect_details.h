#pragma once
// Plain-text pieces of the inspector's report.

#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

// `bytes` in double quotes: printable ASCII as it is, everything else as
// \xNN, cut after `limit` bytes with "..." appended.
std::string QuoteBytes(std::string_view bytes, size_t limit = 120);

std::string Hex32(uint32_t value);

// Why the loader refuses this message data, in the order of its checks, and
// where (a byte offset inside the data); "" when every check holds.
std::string DescribeMessageDataDefect(std::string_view data);

}  // namespace vell
