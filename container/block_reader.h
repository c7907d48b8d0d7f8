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
  // content was read (when the header was accepted). Never raises.
  ~TCompressedBlockReader();
  TCompressedBlockReader(const TCompressedBlockReader&) = delete;
  TCompressedBlockReader& operator=(const TCompressedBlockReader&) = delete;

  // Delivers exactly `count` content bytes or raises; the decompressor's
  // errors pass through unchanged.
  void Read(void* buffer, uint32_t count);
  // Read for the last time: the content's bytes may take the buffer as
  // their decoding window, and `settled` hears, in order, how much of the
  // buffer is final (all `count` bytes at the end). Afterwards the reader
  // can only be destroyed.
  void ReadLast(void* buffer, uint32_t count, TSettledOutput& settled) {
    if (Decompressor) {
      Decompressor->DecompressLast(buffer, count, settled);
      return;
    }
    // The builder stores no engine uncompressed; such a block is settled
    // whole.
    Read(buffer, count);
    settled.Settled(count);
  }
  // Copies up to `count` verified content bytes; fewer only at the end.
  // Also the decompressor's read callback.
  int32_t ReadStored(void* buffer, int32_t count);

 private:
  void FetchChunk();

  std::unique_ptr<TCustomDecompressor> Decompressor;
  TCustomFile& SourceFile;
  // Unsigned, unlike a 32-bit signed count, so that a stored size of 2 GiB
  // or more is read like any other rather than turning negative.
  uint32_t StoredBytesLeft = 0;
  bool Ready = false;
  uint32_t ChunkNext = 0;
  uint32_t ChunkAvail = 0;
  uint8_t ChunkBuffer[kBlockChunkSize];
};

}  // namespace vell
