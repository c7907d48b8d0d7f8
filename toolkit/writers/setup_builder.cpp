#include "toolkit/writers/setup_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/bytes.h"
#include "container/block_reader.h"
#include "container/call_addresses.h"
#include "container/crc32.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/pe/pe_resources.h"
#include "toolkit/pe/pe_signing.h"

namespace vell {
namespace {

// The loader converts and checks the engine in one buffer of a signed
// 32-bit size, and a block's stored size is read as a signed count.
constexpr uint64_t kLargestBlockPart = 0x7FFFFFFF;
// Large parts pass through a buffer of this size.
constexpr size_t kPieceSize = 1 << 20;

void CheckFits(uint64_t size) {
  if (size > kLargestContainer)
    throw EBuildError("the setup executable would be " + std::to_string(size) +
                      " bytes; its offsets reach 4 GiB at most");
}

// Passes everything on to the output, sums the header checksum of every
// byte on the way and keeps the container below 4 GiB as it grows. Bytes
// that are overwritten later are appended as zeros first, so each byte is
// summed once, with its final value.
class TSetupOutput : public TByteSink {
 public:
  explicit TSetupOutput(TByteSink& output) : Output(output) {}

  void Append(const void* data, size_t size) override {
    if (Output.Size() + size > kLargestContainer)
      throw EBuildError("the setup executable would be larger than " + std::to_string(kLargestContainer) +
                        " bytes; its offsets reach 4 GiB at most");
    Checksum.Add(Output.Size(), data, size);
    Output.Append(data, size);
  }
  void Overwrite(uint64_t offset, const void* data, size_t size) override {
    Checksum.Add(offset, data, size);
    Output.Overwrite(offset, data, size);
  }
  uint64_t Size() const override { return Output.Size(); }
  using TByteSink::Append;

  // Writes the header checksum, which is not summed itself.
  void StampChecksum(uint64_t field) {
    char value[4];
    PutU32LE(value, Checksum.Finish(Output.Size()));
    Output.Overwrite(field, value, sizeof value);
  }

 private:
  TByteSink& Output;
  TPeChecksum Checksum;
};

// Compresses the content handed to Add into one block of the output.
class TCompressedBlockOutput {
 public:
  TCompressedBlockOutput(TByteSink& output, const TLzmaEncoderOptions& options, const char* what)
      : What(what), Block(output, true),
        Encoder(options, [this](const char* data, size_t size) { Block.Add(data, size); }) {}

  void Add(const char* data, size_t size) {
    Guard([&] { Encoder.Feed(data, size); });
  }
  uint64_t Finish() {
    uint64_t size = 0;
    Guard([&] {
      Encoder.Finish();
      size = Block.Finish();
    });
    return size;
  }

 private:
  template <typename F>
  void Guard(F step) {
    try {
      step();
    } catch (const std::length_error&) {
      throw EBuildError(std::string(What) + " does not fit one compressed block");
    }
  }

  const char* What;
  TBlockSinkWriter Block;
  TLzma1Encoder Encoder;
};

void CheckBlockPart(uint64_t size, const char* what) {
  if (size > kLargestBlockPart) throw EBuildError(std::string(what) + " is too large (2 GiB at most)");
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

TWrittenSetup WriteSetup(TSetupStreamInput& input, TByteSink& sink) {
  const std::string_view loader = input.LoaderImage;
  const TPeResourceLocation tableResource = FindOffsetTableResource(loader);
  const uint64_t checksumField = PeChecksumFieldOffset(loader);
  std::string& engine = *input.Engine;
  if (engine.empty()) throw EBuildError("the setup engine is empty");
  CheckBlockPart(engine.size(), "the setup engine");
  CheckBlockPart(input.Block1.size(), "block 1");
  CheckBlockPart(input.Block2->Size(), "block 2");
  // Fail before anything is written when the parts alone are too large,
  // each block no smaller than its header.
  PlanSetupLayout(loader.size(), input.FileData->Size(), kBlockHeaderSize, kBlockHeaderSize, kBlockHeaderSize);

  uint64_t done = 0;
  const auto progress = [&](uint64_t bytes) {
    done += bytes;
    if (input.Progress) input.Progress(done);
  };
  TSetupOutput out(sink);

  // The offset table and the checksum are filled in at the end, once
  // every offset is known.
  std::string image(loader);
  std::memset(&image[tableResource.FileOffset], 0, kOffsetTableSize);
  std::memset(&image[checksumField], 0, 4);
  out.Append(image);
  progress(image.size());

  // The large parts pass through one bounded buffer.
  std::string buffer;
  const auto copy = [&](TByteSource& source, auto consume) {
    buffer.resize(size_t(std::min<uint64_t>(kPieceSize, source.Size())));
    for (uint64_t left = source.Size(); left > 0;) {
      const size_t n = size_t(std::min<uint64_t>(left, buffer.size()));
      source.ReadNext(&buffer[0], n);
      consume(buffer.data(), n);
      left -= n;
      progress(n);
    }
  };
  copy(*input.FileData, [&](const char* data, size_t n) { out.Append(data, n); });
  out.Append(kSetupDataSignature, kSetupDataSignatureSize);

  TSetupLayout layout;
  layout.TableOffset = tableResource.FileOffset;
  layout.FileDataOffset = loader.size();
  layout.HeaderOffset = layout.FileDataOffset + input.FileData->Size();
  layout.Block1Offset = out.Size();
  {
    TCompressedBlockOutput block1(out, input.Compression, "block 1");
    block1.Add(input.Block1.data(), input.Block1.size());
    block1.Finish();
    progress(input.Block1.size());
  }

  layout.Block2Offset = out.Size();
  {
    TCompressedBlockOutput block2(out, input.Compression, "block 2");
    copy(*input.Block2, [&](const char* data, size_t n) { block2.Add(data, n); });
    block2.Finish();
  }
  buffer = std::string();

  // The engine on disk is the input itself, so its CRC is that of the input.
  const uint32_t engineCrc = Crc32Of(engine.data(), engine.size());
  ConvertCallAddresses(reinterpret_cast<uint8_t*>(&engine[0]), int32_t(engine.size()), true, 0);
  layout.EngineBlockOffset = out.Size();
  {
    TCompressedBlockOutput block(out, input.Compression, "the setup engine");
    for (size_t at = 0; at < engine.size(); at += kPieceSize) {
      const size_t n = std::min(kPieceSize, engine.size() - at);
      block.Add(engine.data() + at, n);
      progress(n);
    }
    block.Finish();
  }
  layout.ContainerSize = out.Size();

  TWrittenSetup written;
  written.Layout = layout;
  written.Table = MakeOffsetTable(layout, uint32_t(engine.size()), engineCrc);
  out.Overwrite(tableResource.FileOffset, &written.Table, sizeof written.Table);
  // The loader's image is changed and the file has grown: a stale checksum
  // would be flagged by signing tools and image checks.
  out.StampChecksum(checksumField);
  return written;
}

TBuiltSetup BuildSetup(const TSetupBuildInput& input) {
  std::string engine(input.Engine);
  TMemorySource fileData(input.FileData);
  TMemorySource block2(input.Block2);
  TSetupStreamInput stream;
  stream.LoaderImage = input.LoaderImage;
  stream.Engine = &engine;
  stream.FileData = &fileData;
  stream.Block1 = input.Block1;
  stream.Block2 = &block2;
  stream.Compression = input.Compression;

  TBuiltSetup setup;
  TStringSink sink(setup.Bytes);
  const TWrittenSetup written = WriteSetup(stream, sink);
  setup.Table = written.Table;
  setup.Layout = written.Layout;
  return setup;
}

}  // namespace vell
