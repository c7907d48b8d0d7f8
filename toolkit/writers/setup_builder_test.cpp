#include "toolkit/writers/setup_builder.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <cstring>
#include <string>

#include "base/bytes.h"
#include "container/block_reader.h"
#include "container/call_addresses.h"
#include "container/crc32.h"
#include "container/memory_file.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/pe/pe_image_fixture.h"
#include "toolkit/pe/pe_resources.h"

namespace vell {
namespace {

// An engine-like body: calls and jumps in both directions among filler.
std::string SampleEngine() {
  std::string e;
  for (int i = 0; i < 3000; ++i) {
    e += "\x55\x8B\xEC";
    e += (i % 2) ? "\xE8\x10\x00\x00\x00" : "\xE9\xF0\xFF\xFF\xFF";
    e += char(i);
  }
  return std::string(e.data(), e.size());
}

struct Inputs {
  std::string loader = TPeImageFixture().Make();
  std::string engine = SampleEngine();
  std::string fileData = std::string(5000, 'F');
  std::string block1 = "records of block one";
  std::string block2 = std::string(9000, 'b');

  TSetupBuildInput Get() const { return {loader, engine, fileData, block1, block2, {}}; }
};

TEST(SetupBuilder, LaysOutTheContainerTheLoaderAccepts) {
  const Inputs in;
  const TBuiltSetup s = BuildSetup(in.Get());
  const TSetupLayout& l = s.Layout;
  const TLoaderOffsetTable& t = s.Table;

  EXPECT_EQ(l.FileDataOffset, in.loader.size());
  EXPECT_EQ(s.Bytes.substr(l.FileDataOffset, in.fileData.size()), in.fileData);
  EXPECT_EQ(l.HeaderOffset, l.FileDataOffset + in.fileData.size());
  EXPECT_EQ(l.Block1Offset, l.HeaderOffset + 64);
  EXPECT_LT(l.Block1Offset, l.Block2Offset);
  EXPECT_LT(l.Block2Offset, l.EngineBlockOffset);
  EXPECT_EQ(l.ContainerSize, s.Bytes.size());

  EXPECT_EQ(t.FormatVersion, 1u);
  EXPECT_EQ(std::memcmp(t.Magic, "rDlPtS\xcd\xe6\xd7\x7b\x0b\x2a", 12), 0);
  EXPECT_EQ(t.ContainerSize, s.Bytes.size());
  EXPECT_EQ(t.HeaderOffset, l.HeaderOffset);
  EXPECT_EQ(t.FileDataOffset, l.FileDataOffset);
  EXPECT_EQ(t.EngineBlockOffset, l.EngineBlockOffset);
  EXPECT_EQ(t.EngineSize, in.engine.size());
  EXPECT_EQ(t.EngineCRC32, Crc32Of(in.engine.data(), in.engine.size()));

  // The table sits in the resource, and nothing else of the image moved
  // but the header checksum, which covers the whole file.
  const TPeResourceLocation r = FindOffsetTableResource(s.Bytes);
  EXPECT_EQ(r.FileOffset, l.TableOffset);
  EXPECT_EQ(std::memcmp(s.Bytes.data() + r.FileOffset, &t, 44), 0);
  std::string image = s.Bytes.substr(0, in.loader.size());
  image.replace(r.FileOffset, 44, std::string(44, '\0'));
  image.replace(TPeImageFixture::kPeOffset + 24 + 64, 4, std::string(4, '\0'));
  EXPECT_EQ(image, in.loader);

  TMemoryFile file(s.Bytes);
  EXPECT_NO_THROW(CheckContainer(file, t));
  EXPECT_EQ(file.QueryPosition(), l.Block1Offset);
}

// The content of the block at `offset`, read the way the loader reads it.
std::string ReadBlock(TMemoryFile& file, uint64_t offset, uint32_t size) {
  file.SeekTo(offset);
  std::string content(size, '\0');
  TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
  reader.Read(&content[0], size);
  return content;
}

TEST(SetupBuilder, BlocksHoldTheirContents) {
  const Inputs in;
  const TBuiltSetup s = BuildSetup(in.Get());
  TMemoryFile file(s.Bytes);
  EXPECT_EQ(ReadBlock(file, s.Layout.Block1Offset, uint32_t(in.block1.size())), in.block1);
  EXPECT_EQ(file.QueryPosition(), s.Layout.Block2Offset);
  EXPECT_EQ(ReadBlock(file, s.Layout.Block2Offset, uint32_t(in.block2.size())), in.block2);
  EXPECT_EQ(file.QueryPosition(), s.Layout.EngineBlockOffset);

  // The engine is stored with absolute call targets; converting back
  // restores it exactly, and the table's CRC is of the restored bytes.
  std::string engine = ReadBlock(file, s.Table.EngineBlockOffset, s.Table.EngineSize);
  EXPECT_EQ(file.QueryPosition(), s.Table.ContainerSize);
  EXPECT_NE(engine, in.engine);
  ConvertCallAddresses(reinterpret_cast<uint8_t*>(&engine[0]), int32_t(engine.size()), false, 0);
  EXPECT_EQ(engine, in.engine);
  EXPECT_EQ(Crc32Of(engine.data(), engine.size()), s.Table.EngineCRC32);
}

TEST(SetupBuilder, SameInputSameBytes) {
  const Inputs in;
  EXPECT_EQ(BuildSetup(in.Get()).Bytes, BuildSetup(in.Get()).Bytes);
}

TEST(SetupBuilder, EmptyOptionalRegions) {
  Inputs in;
  in.fileData.clear();
  in.block2.clear();
  const TBuiltSetup s = BuildSetup(in.Get());
  EXPECT_EQ(s.Layout.HeaderOffset, s.Layout.FileDataOffset);
  TMemoryFile file(s.Bytes);
  EXPECT_NO_THROW(CheckContainer(file, s.Table));
}

TEST(SetupBuilder, RejectsBadInput) {
  Inputs noTable;
  TPeImageFixture f;
  f.ResourceId = 1;
  noTable.loader = f.Make();
  EXPECT_THROW(BuildSetup(noTable.Get()), EBuildError);
  Inputs noEngine;
  noEngine.engine.clear();
  EXPECT_THROW(BuildSetup(noEngine.Get()), EBuildError);
}

// The header checksum as the image help library defines it, word by word.
uint32_t ReferenceChecksum(const std::string& file, size_t field) {
  uint32_t sum = 0;
  for (size_t i = 0; i < file.size(); i += 2) {
    const auto byte = [&](size_t k) -> uint32_t {
      return k >= file.size() || (k >= field && k < field + 4) ? 0 : uint8_t(file[k]);
    };
    sum += byte(i) | byte(i + 1) << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum + uint32_t(file.size());
}

// The checksum is summed as the setup is written, with the offset table and
// block headers added when they are filled in; odd sizes put every later
// part at odd offsets.
TEST(SetupBuilder, ChecksumCoversTheFinalBytes) {
  for (const size_t fileData : {0, 1, 4099}) {
    SCOPED_TRACE(fileData);
    Inputs in;
    in.fileData = std::string(fileData, '\xA5');
    in.block1 += "x";
    const TBuiltSetup s = BuildSetup(in.Get());
    const size_t field = TPeImageFixture::kPeOffset + 24 + 64;
    EXPECT_EQ(GetU32LE(&s.Bytes[field]), ReferenceChecksum(s.Bytes, field));
  }
}

// Large parts are compressed as they are read; the stream must be the one
// liblzma makes of the whole content at once, so that the same inputs keep
// giving the same bytes.
TEST(SetupBuilder, CompressionDoesNotDependOnPieces) {
  const std::string engine = SampleEngine();
  std::string content;
  uint32_t x = 1;
  while (content.size() < (512u << 10)) {
    x = x * 1103515245u + 12345u;
    content += (x >> 28) < 4 ? std::string(1 + (x >> 8) % 200, char(x >> 16)) : engine.substr(x % 1000, 64);
  }
  const TLzmaEncoderOptions options;
  lzma_options_lzma lzma;
  ASSERT_FALSE(lzma_lzma_preset(&lzma, options.Preset));
  lzma.dict_size = options.DictionarySize;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::string whole(content.size() + content.size() / 2 + 65536, '\0');
  size_t wholeSize = 0;
  ASSERT_EQ(lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                                   reinterpret_cast<uint8_t*>(&whole[0]), &wholeSize, whole.size()),
            LZMA_OK);
  whole.resize(wholeSize);

  for (const size_t piece : {size_t(4096), size_t(65537), size_t(200000)}) {
    SCOPED_TRACE(piece);
    std::string stream;
    TLzma1Encoder encoder(options, [&](const char* data, size_t size) { stream.append(data, size); });
    for (size_t at = 0; at < content.size(); at += piece)
      encoder.Feed(content.data() + at, std::min(piece, content.size() - at));
    encoder.Finish();
    ASSERT_EQ(stream.size(), 5 + whole.size());
    EXPECT_TRUE(stream.substr(5) == whole);
  }
}

TEST(SetupBuilder, ContainerStaysBelowFourGiB) {
  const uint64_t k4G = uint64_t(1) << 32;
  // 64 signature bytes lie between file data and block 1.
  EXPECT_EQ(PlanSetupLayout(1000, k4G - 1000 - 64 - 4, 1, 1, 1).ContainerSize, k4G - 1);
  EXPECT_THROW(PlanSetupLayout(1000, k4G - 1000 - 64 - 3, 1, 1, 1), EBuildError);
  EXPECT_THROW(PlanSetupLayout(1000, 0, 0, 0, k4G), EBuildError);
  EXPECT_THROW(PlanSetupLayout(~uint64_t(0), ~uint64_t(0), 1, 1, 1), EBuildError);
}

}  // namespace
}  // namespace vell
