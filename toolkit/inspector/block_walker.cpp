/*
 * Checks one block in place without decompressing it. The block starts with a 9-byte header whose
 * first 4 bytes are the CRC32 of the next 5 (the stored size and the compressed flag). Chunks
 * follow, each made of 4 CRC bytes and then its data, and every chunk CRC is compared. Fail
 * records the first defect and its offset, and that ends the walk.
 */
#include "toolkit/inspector/block_walker.h"

#include <algorithm>

#include "base/bytes.h"
#include "container/block_reader.h"
#include "container/crc32.h"
#include "container/file.h"

namespace vell {
namespace {

TBlockWalk Fail(TBlockWalk walk, uint64_t at, std::string what) {
  walk.DefectOffset = at;
  walk.Defect = std::move(what);
  return walk;
}

}  // namespace

TBlockWalk WalkBlock(TCustomFile& file, uint64_t offset) {
  TBlockWalk walk;
  walk.Offset = offset;
  const uint64_t size = file.QuerySize();
  // Testing offset > size first keeps size - offset from wrapping around.
  if (offset > size || size - offset < kBlockHeaderSize)
    return Fail(walk, std::min<uint64_t>(offset, size), "block header cut short by the end of the file");
  char header[kBlockHeaderSize];
  file.SeekTo(offset);
  file.ReadExact(header, sizeof header);
  walk.HeaderRead = true;
  walk.StoredSize = GetU32LE(header + 4);
  walk.Compressed = header[8] != 0;
  if (Crc32Of(header + 4, 5) != GetU32LE(header)) return Fail(walk, offset, "block header CRC mismatch");

  uint64_t pos = offset + kBlockHeaderSize;
  walk.End = pos + walk.StoredSize;
  // The defect is placed at offset + 4, the stored size field that overreaches the file.
  if (walk.End > size)
    return Fail(walk, offset + 4, "block reaches " + std::to_string(walk.End - size) +
                                      " bytes beyond the end of the file");
  char chunk[4 + kBlockChunkSize];
  uint32_t left = walk.StoredSize;
  while (left > 0) {
    // A chunk needs its 4 CRC bytes and at least one data byte.
    if (left < 5) return Fail(walk, pos, std::to_string(left) + " stray bytes where a chunk should begin");
    // Example: with left = 4 + kBlockChunkSize + 7, the first chunk takes kBlockChunkSize data
    // bytes and the second takes the last 3.
    const uint32_t n = std::min<uint32_t>(left - 4, kBlockChunkSize);
    file.ReadExact(chunk, 4 + n);
    if (Crc32Of(chunk + 4, n) != GetU32LE(chunk))
      return Fail(walk, pos, "CRC mismatch in chunk " + std::to_string(walk.ChunkCount));
    ++walk.ChunkCount;
    pos += 4 + n;
    left -= 4 + n;
  }
  walk.Sound = true;
  return walk;
}

}  // namespace vell
