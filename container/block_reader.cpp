#include "container/block_reader.h"

#include <cstring>

#include "base/bytes.h"
#include "base/exceptions.h"
#include "container/crc32.h"

namespace vell {

namespace {

constexpr uint32_t kChunkCrcSize = 4;
// Keeps every piece handed to the i32 interfaces positive.
constexpr uint32_t kMaxPiece = 1u << 30;

[[noreturn]] void RaiseBlockCorrupt() { throw ECompressDataError("Compressed block is corrupted"); }

}  // namespace

TCompressedBlockReader::TCompressedBlockReader(TCustomFile& sourceFile, TDecompressorClass decompressorClass)
    : SourceFile(sourceFile) {
  // Read, not ReadExact: a header cut short by the end of the file is
  // damaged data, not a file error.
  uint8_t header[kBlockHeaderSize];
  if (SourceFile.Read(header, 4) != 4) RaiseBlockCorrupt();
  if (SourceFile.Read(header + 4, 5) != 5) RaiseBlockCorrupt();
  if (Crc32Of(header + 4, 5) != GetU32LE(header)) RaiseBlockCorrupt();

  const uint32_t storedSize = GetU32LE(header + 4);
  const uint64_t position = SourceFile.QueryPosition();
  const uint64_t size = SourceFile.QuerySize();
  // Written so that no sum can wrap.
  if (position > size || size - position < storedSize) RaiseBlockCorrupt();

  if (header[8] != 0) {
    Decompressor =
        decompressorClass([this](void* buffer, int32_t count) { return ReadStored(buffer, count); });
  }
  StoredBytesLeft = storedSize;
  Ready = true;
}

TCompressedBlockReader::~TCompressedBlockReader() {
  Decompressor.reset();
  if (!Ready) return;
  // A real file can fail to seek; a destructor must not raise, and the
  // reader's caller is either done with the file or already unwinding
  // from an earlier error, so the failure is dropped.
  try {
    SourceFile.SeekTo(SourceFile.QueryPosition() + StoredBytesLeft);
  } catch (...) {
  }
}

void TCompressedBlockReader::FetchChunk() {
  if (StoredBytesLeft < kChunkCrcSize + 1) RaiseBlockCorrupt();
  uint8_t crc[kChunkCrcSize];
  SourceFile.ReadExact(crc, kChunkCrcSize);
  StoredBytesLeft -= kChunkCrcSize;
  const uint32_t n = StoredBytesLeft < kBlockChunkSize ? StoredBytesLeft : kBlockChunkSize;
  SourceFile.ReadExact(ChunkBuffer, n);
  StoredBytesLeft -= n;
  ChunkNext = 0;
  ChunkAvail = n;
  if (Crc32Of(ChunkBuffer, n) != GetU32LE(crc)) {
    // Nothing of a damaged chunk may be handed out, even if a caller
    // catches the error and reads on.
    ChunkAvail = 0;
    RaiseBlockCorrupt();
  }
}

int32_t TCompressedBlockReader::ReadStored(void* buffer, int32_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t result = 0;
  while (count > 0) {
    if (ChunkAvail == 0) {
      if (StoredBytesLeft == 0) break;
      FetchChunk();
    }
    const uint32_t n = uint32_t(count) < ChunkAvail ? uint32_t(count) : ChunkAvail;
    std::memcpy(out + result, ChunkBuffer + ChunkNext, n);
    ChunkNext += n;
    ChunkAvail -= n;
    count -= int32_t(n);
    result += int32_t(n);
  }
  return result;
}

void TCompressedBlockReader::Read(void* buffer, uint32_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  if (Decompressor) {
    // Even a count of 0 reaches the decompressor, whose first call reads
    // the stream's properties.
    do {
      const uint32_t piece = count < kMaxPiece ? count : kMaxPiece;
      Decompressor->Decompress(out, int32_t(piece));
      out += piece;
      count -= piece;
    } while (count > 0);
    return;
  }
  while (count > 0) {
    const uint32_t piece = count < kMaxPiece ? count : kMaxPiece;
    if (ReadStored(out, int32_t(piece)) != int32_t(piece)) RaiseBlockCorrupt();
    out += piece;
    count -= piece;
  }
}

}  // namespace vell
