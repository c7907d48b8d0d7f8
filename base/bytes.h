#pragma once
// Little-endian integers in byte buffers, as every file format here uses.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vell {

inline uint32_t GetU32LE(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

inline void PutU32LE(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
  b[2] = uint8_t(v >> 16);
  b[3] = uint8_t(v >> 24);
}

inline void AppendU32LE(std::string& out, uint32_t v) {
  char b[4];
  PutU32LE(b, v);
  out.append(b, 4);
}

}  // namespace vell
