#include "container/engine_extraction.h"

#include <cstdint>

#include "container/block_reader.h"
#include "container/call_addresses.h"
#include "container/crc32.h"

namespace vell {

std::string DecodeEngine(TCustomFile& sourceFile, const TLoaderOffsetTable& table) {
  const uint32_t size = table.EngineSize;
  // The address conversion counts in signed 32 bits, and no 32-bit process
  // could hold a larger engine anyway.
  if (size > uint32_t(INT32_MAX)) throw EOutOfMemory();
  std::string engine;
  AllocatingOrOutOfMemory([&] { engine.assign(size, '\0'); });
  try {
    TCompressedBlockReader reader(sourceFile, TLZMA1SmallDecompressorClass);
    reader.Read(engine.data(), size);
  } catch (const ECompressDataError&) {
    RaiseDataCorrupt();
  }
  auto* bytes = reinterpret_cast<uint8_t*>(engine.data());
  ConvertCallAddresses(bytes, int32_t(size), false, 0);
  if (Crc32Of(bytes, size) != table.EngineCRC32) RaiseDataCorrupt();
  return engine;
}

}  // namespace vell
