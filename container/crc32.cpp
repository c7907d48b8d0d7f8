#include "container/crc32.h"

#include <array>

namespace vell {
namespace {

// Slicing by eight: Tables[0] is the byte-at-a-time table of the reflected
// polynomial; Tables[k][b] is the running value's change for byte b
// followed by k zero bytes, so eight bytes take eight independent lookups.
using TCrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr TCrcTables MakeTables() {
  TCrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i;
    for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    t[0][i] = v;
  }
  for (size_t k = 1; k < t.size(); ++k)
    for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr TCrcTables Tables = MakeTables();
static_assert(Tables[0][1] == 0x77073096u && Tables[0][255] == 0x2D02EF8Du);

// Little-endian, whatever the host; compilers make this one load on x86.
inline uint32_t LoadU32LE(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

uint32_t Crc32Update(uint32_t value, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (; size >= 8; p += 8, size -= 8) {
    const uint32_t low = LoadU32LE(p) ^ value;
    const uint32_t high = LoadU32LE(p + 4);
    value = Tables[7][low & 0xFF] ^ Tables[6][(low >> 8) & 0xFF] ^ Tables[5][(low >> 16) & 0xFF] ^
            Tables[4][low >> 24] ^ Tables[3][high & 0xFF] ^ Tables[2][(high >> 8) & 0xFF] ^
            Tables[1][(high >> 16) & 0xFF] ^ Tables[0][high >> 24];
  }
  for (; size > 0; ++p, --size) value = Tables[0][(value ^ *p) & 0xFF] ^ (value >> 8);
  return value;
}

}  // namespace vell
