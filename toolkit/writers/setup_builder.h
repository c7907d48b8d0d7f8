#pragma once
// Assembles a whole setup executable: the loader image with its offset
// table filled in, the file data, the header region (signature, block 1,
// block 2) and the engine block. It is written front to back into a sink,
// the large parts read piece by piece, so that memory does not grow with
// the file data or block 2.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "container/offset_table.h"
#include "toolkit/writers/block_writer.h"
#include "toolkit/writers/writers_byte_stream.h"

namespace vell {

struct TSetupBuildInput {
  std::string_view LoaderImage;  // loader.exe as built, resource 11111 of 44 bytes
  std::string_view Engine;       // the setup engine executable, as it runs
  std::string_view FileData;     // the file data region, opaque here
  std::string_view Block1;       // uncompressed content of block 1 (records)
  std::string_view Block2;       // uncompressed content of block 2
  TLzmaEncoderOptions Compression;
};

// The same parts for WriteSetup, with the large ones as sources.
struct TSetupStreamInput {
  std::string_view LoaderImage;
  // The engine is held whole: its calls and jumps are converted in one
  // pass, in place, before it is compressed.
  std::string* Engine = nullptr;
  TByteSource* FileData = nullptr;
  std::string_view Block1;
  TByteSource* Block2 = nullptr;
  TLzmaEncoderOptions Compression;
  // Told how many input bytes were taken so far, as the setup is written.
  std::function<void(uint64_t done)> Progress;
};

// File offsets of the regions of a container, in file order.
struct TSetupLayout {
  uint64_t TableOffset = 0;  // the offset table inside the loader image
  uint64_t FileDataOffset = 0;
  uint64_t HeaderOffset = 0;  // the 64-byte signature
  uint64_t Block1Offset = 0;
  uint64_t Block2Offset = 0;
  uint64_t EngineBlockOffset = 0;
  uint64_t ContainerSize = 0;
};

struct TWrittenSetup {
  TLoaderOffsetTable Table;
  TSetupLayout Layout;
};

struct TBuiltSetup {
  std::string Bytes;
  TLoaderOffsetTable Table;
  TSetupLayout Layout;
};

// The largest container: its offsets are 32-bit.
constexpr uint64_t kLargestContainer = 0xFFFFFFFF;

// The layout of regions of the given sizes (whole blocks, headers
// included). Raises EBuildError when the container would not fit the
// 32-bit offsets of the table, that is would reach 4 GiB.
TSetupLayout PlanSetupLayout(uint64_t loaderSize, uint64_t fileDataSize, uint64_t block1Size,
                             uint64_t block2Size, uint64_t engineBlockSize);

// The table for a layout, with Magic, version and TableCRC32 filled in.
TLoaderOffsetTable MakeOffsetTable(const TSetupLayout& layout, uint32_t engineSize,
                                   uint32_t engineCrc32);

// Writes the setup executable for `input` into `sink`, which must be
// empty; the same input always gives the same bytes. Raises EBuildError for
// a loader without a 44-byte resource 11111, an engine that is empty or too
// large for one block, a block 2 too large for one block, or a container
// that would reach 4 GiB; the sizes known at the start are checked before
// anything is written. The engine is left in its stored form.
TWrittenSetup WriteSetup(TSetupStreamInput& input, TByteSink& sink);

// The same, in memory.
TBuiltSetup BuildSetup(const TSetupBuildInput& input);

}  // namespace vell
