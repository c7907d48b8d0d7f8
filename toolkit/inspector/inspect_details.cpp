/*
 * Formats byte strings, UTF-8 text and 32-bit values for the inspector's report. It also explains
 * why message data would be refused by repeating the checks one at a time and stopping at the
 * first that fails.
 */
#include "toolkit/inspector/inspect_details.h"

#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/loader_messages.h"
#include "container/crc32.h"
#include "setupdata/messages.h"

namespace vell {

std::string QuoteBytes(std::string_view bytes, size_t limit) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto c = uint8_t(bytes[i]);
    // Quote and backslash are written as \x22 and \x5C rather than escaped with a backslash, so
    // every byte that is not plain text has a single form.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += char(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  out += '"';
  if (bytes.size() > limit) out += "...";
  return out;
}

std::string QuoteText(std::string_view text, size_t limit) {
  size_t end = text.size();
  if (end > limit) {
    end = limit;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string out = "\"";
  for (size_t i = 0; i < end; ++i) {
    const auto c = uint8_t(text[i]);
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
          out += escaped;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
  if (end < text.size()) out += "...";
  return out;
}

std::string Hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

std::string DescribeMessageDataDefect(std::string_view data) {
  const size_t size = data.size();
  if (size <= kMessageDataHeaderSize)
    return "only " + std::to_string(size) + " bytes, not even a header and one text";
  for (size_t i = 0; i < kMessageDataSignatureSize; ++i)
    if (data[i] != kMessageDataSignature[i]) return "signature differs at byte " + std::to_string(i);
  const uint32_t count = GetU32LE(data.data() + 64);
  const uint32_t dataSize = GetU32LE(data.data() + 68);
  const uint32_t dataSizeNot = GetU32LE(data.data() + 72);
  const uint32_t crc = GetU32LE(data.data() + 76);
  // The complement guards DataSize: a size of 100 needs 0xFFFFFF9B at byte 72.
  if (dataSize != ~dataSizeNot) return "DataSize (byte 68) and its complement (byte 72) disagree";
  if (size != dataSize)
    return "DataSize (byte 68) says " + std::to_string(dataSize) + " bytes, the data has " + std::to_string(size);
  if (count != uint32_t(kLoaderMessageCount))
    return "MessageCount (byte 64) is " + std::to_string(count) + ", not " + std::to_string(kLoaderMessageCount);
  // The CRC covers everything after the header.
  const uint32_t actual = Crc32Of(data.data() + kMessageDataHeaderSize, size - kMessageDataHeaderSize);
  if (actual != crc) return "MessagesCRC32 (byte 76) is " + Hex32(crc) + ", the texts give " + Hex32(actual);
  if (data[size - 1] != 0) return "the last byte is not a NUL";
  size_t cursor = kMessageDataHeaderSize;
  // Each text ends at a NUL. The last byte is known to be NUL, so find always succeeds, and
  // reaching size before all texts are counted means texts are missing.
  for (int i = 0; i < kLoaderMessageCount; ++i) {
    if (cursor >= size) return "text " + std::to_string(i) + " is missing (the data ends at byte " +
                               std::to_string(size) + ")";
    cursor = data.find('\0', cursor) + 1;
  }
  return "";
}

}  // namespace vell
