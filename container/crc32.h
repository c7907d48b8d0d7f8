#pragma once
// CRC-32 of ISO-HDLC (reflected 0xEDB88320, as in IEEE 802.3 and zlib).

#include <cstddef>
#include <cstdint>

namespace vell {

// Continues a running value over `size` bytes, without the initial and
// final inversion, so a range may be checked in pieces.
uint32_t Crc32Update(uint32_t value, const void* data, size_t size);

// The finished CRC-32 of one range.
inline uint32_t Crc32Of(const void* data, size_t size) {
  return Crc32Update(0xFFFFFFFFu, data, size) ^ 0xFFFFFFFFu;
}

}  // namespace vell
