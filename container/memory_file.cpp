/*
 * Reads and writes at one position over an in-memory string; reads stop at its end, while writes
 * past it grow the string, zero-filling any gap left by a seek.
 */
#include "container/memory_file.h"

#include <cstring>

namespace vell {

uint32_t TMemoryFile::Read(void* buffer, uint32_t count) {
  // A position sought past the end reads nothing, so the subtraction below never underflows.
  if (Position >= Data.size()) return 0;
  const uint64_t available = Data.size() - Position;
  const uint32_t n = available < count ? uint32_t(available) : count;
  std::memcpy(buffer, Data.data() + Position, n);
  Position += n;
  return n;
}

void TMemoryFile::Write(const void* buffer, uint32_t count) {
  if (count == 0) return;
  if (Position + count > Data.size()) Data.resize(Position + count);
  std::memcpy(&Data[Position], buffer, count);
  Position += count;
}

}  // namespace vell
