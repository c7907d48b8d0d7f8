#pragma once
// The structure of one compressed block in a file image, walked without
// decompressing: header, CRCs of every chunk, and where the first defect
// lies. The block reader stops at the first bad chunk it needs; this walk
// also finds defects in chunks that a reader never reaches, and their
// offsets.

#include <cstdint>
#include <string>

namespace vell {

class TCustomFile;

struct TBlockWalk {
  uint64_t Offset = 0;       // the block's first byte
  bool HeaderRead = false;   // all 9 header bytes are in the file
  uint32_t StoredSize = 0;
  bool Compressed = false;
  uint32_t ChunkCount = 0;   // chunks whose CRC matched before any defect
  uint64_t End = 0;          // first byte after the block (when the header is sound)
  bool Sound = false;        // no defect found
  uint64_t DefectOffset = 0; // where the first defect lies
  std::string Defect;        // what it is; empty when sound
};

// Walks the block at `offset` of `file` with the rules of the block reader,
// reading one chunk at a time. A read fault raises the file's own error.
TBlockWalk WalkBlock(TCustomFile& file, uint64_t offset);

}  // namespace vell
