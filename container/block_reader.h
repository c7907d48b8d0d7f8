#pragma once
// Reads one compressed block: a CRC-protected 9-byte header, then the
// content in CRC-protected chunks of at most 4096 bytes, stored or LZMA1.

#include <cstdint>
#include <memory>

#include "container/decompressor.h"
#include "container/file.h"

namespace vell {

constexpr uint32_t kBlockHeaderSize = 9;
constexpr uint32_t kBlockChunkSize = 4096;

class TCompressedBlockReader {
 public:
  // Reads and checks the header at the file's current position; raises
  // ECompressDataError "Compressed block is corrupted" on any defect.
  // `decompressorClass` is used only when the block is compressed.
  TCompressedBlockReader(TCustomFile& sourceFile, TDecompressorClass decompressorClass);
  // Moves the file to the first byte after the block, however much of the
  // content was read (when the header was accepted).
  ~TCompressedBlockReader();
  TCompressedBlockReader(const TCompressedBlockReader&) = delete;
  TCompressedBlockReader& operator=(const TCompressedBlockReader&) = delete;

  // Delivers exactly `count` content bytes or raises.
  void Read(void* buffer, uint32_t count);
  // Copies up to `count` verified content bytes; fewer only at the end.
  int32_t ReadStored(void* buffer, int32_t count);

 private:
  // (fields as the implementation needs them)
};

}  // namespace vell
