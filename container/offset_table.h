#pragma once
// The offset table that the loader keeps as resource 11111 of its own
// image, and the checks that the appended setup data is whole.

#include <cstddef>
#include <cstdint>

#include "container/file.h"

namespace vell {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the table is read in place");

constexpr int kOffsetTableResourceId = 11111;
constexpr uint32_t kOffsetTableSize = 44;
constexpr uint32_t kOffsetTableVersion = 1;
constexpr uint32_t kSetupDataSignatureSize = 64;

// What the builder writes as Magic; the loader never compares it.
extern const uint8_t kOffsetTableMagic[12];
// "Vell Setup Setup Data (5.4.2)" and 35 zero bytes, compared as 64 bytes.
extern const uint8_t kSetupDataSignature[kSetupDataSignatureSize];

// 44 bytes, little-endian, no gaps. Offsets are absolute file positions.
struct TLoaderOffsetTable {
  uint8_t Magic[12];
  uint32_t FormatVersion;
  uint32_t ContainerSize;      // size of the file as built; it may be longer
  uint32_t EngineBlockOffset;  // compressed block holding the engine
  uint32_t EngineSize;         // engine bytes after decompression
  uint32_t EngineCRC32;        // CRC-32 of the engine as written to disk
  uint32_t HeaderOffset;       // signature, then blocks 1 and 2
  uint32_t FileDataOffset;     // handed to the engine, never read here
  uint32_t TableCRC32;         // CRC-32 of bytes 0-39
};
static_assert(sizeof(TLoaderOffsetTable) == kOffsetTableSize, "no padding");

// The running executable's resource 11111 (RT_RCDATA), which must be exactly
// 44 bytes; the view lives as long as the image. Anything else raises the
// corruption error.
#ifdef _WIN32
const TLoaderOffsetTable* LoadOffsetTable();
// The same for another loaded module; LoadOffsetTable() uses the own image.
const TLoaderOffsetTable* LoadOffsetTableFrom(void* module);
#endif

// Checks, in this order, version, table CRC, file size and signature; the
// first failure raises the corruption error. Leaves `sourceFile` at the
// first byte of block 1 (HeaderOffset + 64).
void CheckContainer(TCustomFile& sourceFile, const TLoaderOffsetTable& table);

// The corruption error: message 149 of the active language once one is
// loaded, otherwise the built-in English text.
[[noreturn]] void RaiseDataCorrupt();

}  // namespace vell
