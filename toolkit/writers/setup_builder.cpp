#include "toolkit/writers/setup_builder.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "container/call_addresses.h"
#include "container/crc32.h"
#include "toolkit/pe/build_error.h"
#include "toolkit/pe/pe_resources.h"
#include "toolkit/pe/pe_signing.h"

namespace vell {
namespace {

constexpr uint64_t kLargestContainer = 0xFFFFFFFF;
// The loader converts and checks the engine in one buffer of a signed
// 32-bit size, and a block's stored size is read as a signed count.
constexpr uint64_t kLargestBlockPart = 0x7FFFFFFF;

std::string CompressBlock(std::string_view content, const TLzmaEncoderOptions& options,
                          const char* what) {
  if (content.size() > kLargestBlockPart)
    throw EBuildError(std::string(what) + " is too large (2 GiB at most)");
  try {
    return MakeCompressedBlock(content, options);
  } catch (const std::length_error&) {
    throw EBuildError(std::string(what) + " does not fit one compressed block");
  }
}

void CheckFits(uint64_t size) {
  if (size > kLargestContainer)
    throw EBuildError("the setup executable would be " + std::to_string(size) +
                      " bytes; its offsets reach 4 GiB at most");
}

}  // namespace

TSetupLayout PlanSetupLayout(uint64_t loaderSize, uint64_t fileDataSize, uint64_t block1Size,
                             uint64_t block2Size, uint64_t engineBlockSize) {
  // Each size is below 2^62 in any real call, but the sums are checked one
  // by one so that no input can wrap.
  const uint64_t sizes[] = {loaderSize, fileDataSize, kSetupDataSignatureSize, block1Size,
                            block2Size, engineBlockSize};
  uint64_t offsets[6];
  uint64_t end = 0;
  for (int i = 0; i < 6; ++i) {
    offsets[i] = end;
    CheckFits(sizes[i]);
    end += sizes[i];
    CheckFits(end);
  }
  TSetupLayout layout;
  layout.FileDataOffset = offsets[1];
  layout.HeaderOffset = offsets[2];
  layout.Block1Offset = offsets[3];
  layout.Block2Offset = offsets[4];
  layout.EngineBlockOffset = offsets[5];
  layout.ContainerSize = end;
  return layout;
}

TLoaderOffsetTable MakeOffsetTable(const TSetupLayout& layout, uint32_t engineSize,
                                   uint32_t engineCrc32) {
  TLoaderOffsetTable table;
  std::memcpy(table.Magic, kOffsetTableMagic, sizeof table.Magic);
  table.FormatVersion = kOffsetTableVersion;
  table.ContainerSize = uint32_t(layout.ContainerSize);
  table.EngineBlockOffset = uint32_t(layout.EngineBlockOffset);
  table.EngineSize = engineSize;
  table.EngineCRC32 = engineCrc32;
  table.HeaderOffset = uint32_t(layout.HeaderOffset);
  table.FileDataOffset = uint32_t(layout.FileDataOffset);
  table.TableCRC32 = Crc32Of(&table, offsetof(TLoaderOffsetTable, TableCRC32));
  return table;
}

TBuiltSetup BuildSetup(const TSetupBuildInput& input) {
  const TPeResourceLocation tableResource = FindOffsetTableResource(input.LoaderImage);
  if (input.Engine.empty()) throw EBuildError("the setup engine is empty");
  // Fail before the slow compression when the uncompressed parts alone are
  // too large.
  PlanSetupLayout(input.LoaderImage.size(), input.FileData.size(), 0, 0, 0);

  std::string stored(input.Engine);
  if (stored.size() > kLargestBlockPart) throw EBuildError("the setup engine is too large (2 GiB at most)");
  ConvertCallAddresses(reinterpret_cast<uint8_t*>(&stored[0]), int32_t(stored.size()), true, 0);
  const std::string engineBlock = CompressBlock(stored, input.Compression, "the setup engine");
  stored.clear();
  stored.shrink_to_fit();
  const std::string block1 = CompressBlock(input.Block1, input.Compression, "block 1");
  const std::string block2 = CompressBlock(input.Block2, input.Compression, "block 2");

  TBuiltSetup setup;
  setup.Layout = PlanSetupLayout(input.LoaderImage.size(), input.FileData.size(), block1.size(),
                                 block2.size(), engineBlock.size());
  setup.Layout.TableOffset = tableResource.FileOffset;
  // The engine on disk is the input itself, so its CRC is that of the input.
  setup.Table = MakeOffsetTable(setup.Layout, uint32_t(input.Engine.size()),
                                Crc32Of(input.Engine.data(), input.Engine.size()));

  std::string& out = setup.Bytes;
  out.reserve(setup.Layout.ContainerSize);
  out.append(input.LoaderImage);
  std::memcpy(&out[tableResource.FileOffset], &setup.Table, sizeof setup.Table);
  out.append(input.FileData);
  out.append(reinterpret_cast<const char*>(kSetupDataSignature), kSetupDataSignatureSize);
  out += block1;
  out += block2;
  out += engineBlock;
  // The loader's image is changed and the file has grown: a stale checksum
  // would be flagged by signing tools and image checks.
  StampPeChecksum(out);
  return setup;
}

}  // namespace vell
