#include "container/crc32.h"

#include <atomic>

namespace vell {
namespace {

uint32_t Table[256];
std::atomic<bool> TableBuilt{false};

// Any number of threads may build the table at once: each writes the same
// values, and the flag is set only once a table is complete.
void BuildTable() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i;
    for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    Table[i] = v;
  }
  TableBuilt.exchange(true);
}

}  // namespace

uint32_t Crc32Update(uint32_t value, const void* data, size_t size) {
  if (!TableBuilt.load(std::memory_order_acquire)) BuildTable();
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) value = Table[(value ^ p[i]) & 0xFF] ^ (value >> 8);
  return value;
}

}  // namespace vell
