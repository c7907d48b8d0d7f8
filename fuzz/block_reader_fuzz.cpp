// Fuzzes the block reader and the LZMA1 decompressor from memory.
// First byte: bits 0-5 choose the size of the pieces the content is read
// in; bit 7 set wraps the rest into a block with valid CRCs (bit 6: as
// compressed), so that mutations reach the decompressor instead of
// failing a CRC; bit 7 clear takes the rest as a file of blocks, read one
// after another as the loader does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/exceptions.h"
#include "container/block_reader.h"
#include "container/memory_file.h"
#include "toolkit/writers/block_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t piece = 1 + uint32_t(data[0] & 0x3F) * 150;  // 1 to 9451 bytes
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  vell::TMemoryFile file((data[0] & 0x80) ? vell::WrapBlock(rest, (data[0] & 0x40) != 0) : rest);
  static uint8_t buffer[9451];
  // Bounds the work of one input: a few blocks, at most 1 MiB of each.
  for (int block = 0; block < 4 && file.QueryPosition() < file.QuerySize(); ++block) {
    try {
      vell::TCompressedBlockReader reader(file, vell::TLZMA1SmallDecompressorClass);
      for (uint32_t total = 0; total < (1u << 20); total += piece) reader.Read(buffer, piece);
    } catch (const vell::Exception&) {
    }
  }
  return 0;
}
