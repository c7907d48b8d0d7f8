// Whole setups assembled by the builder from fuzzed parts, then damaged in
// a few places with the CRCs made right again, and read by the inspector
// (the loader's own checks and decoding). Most inputs pass the container
// checks and reach the records, every language's messages, the engine
// decode with its call addresses and the engine CRC; the damage reaches
// the checks behind the CRCs: message data, EngineSize, the engine CRC and
// the compressed data themselves.
//
// An undamaged setup whose message data the builder packed must be
// accepted: what the builder makes, the loader takes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "container/block_reader.h"
#include "container/crc32.h"
#include "fuzz/fuzz_parts.h"
#include "toolkit/inspector/setup_inspector.h"
#include "toolkit/pe/pe_image_fixture.h"
#include "toolkit/writers/record_writer.h"
#include "toolkit/writers/setup_builder.h"

namespace {

using vell::testing::Require;
using vell::testing::TFuzzInput;

void PutU32(std::string& image, uint64_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = char(value >> (8 * i));
}

// Recomputes the header CRC and every chunk CRC of the block at `offset`
// that lies within the image, so that damage inside it reaches the
// decompressor.
void ResealBlock(std::string& image, uint64_t offset) {
  if (offset + vell::kBlockHeaderSize > image.size()) return;
  PutU32(image, offset, vell::Crc32Of(image.data() + offset + 4, vell::kBlockHeaderSize - 4));
  uint32_t storedSize = 0;
  std::memcpy(&storedSize, image.data() + offset + 4, 4);
  const uint64_t end = std::min<uint64_t>(image.size(), offset + vell::kBlockHeaderSize + uint64_t(storedSize));
  for (uint64_t chunk = offset + vell::kBlockHeaderSize; chunk + 4 < end; chunk += 4 + vell::kBlockChunkSize) {
    const uint64_t dataSize = std::min<uint64_t>(vell::kBlockChunkSize, end - chunk - 4);
    PutU32(image, chunk, vell::Crc32Of(image.data() + chunk + 4, size_t(dataSize)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  vell::TSetupHeaderInput header;
  header.LangDetectMode = in.Byte();
  header.StartupOptions = in.Byte();
  header.InstallTitle = in.Bytes(40);
  std::vector<vell::testing::TFuzzedLanguage> languages(in.Byte() % 4);
  bool allWriterMade = true;
  std::vector<vell::TLanguageInput> inputs;
  for (auto& language : languages) {
    language = vell::testing::TakeLanguage(in);
    allWriterMade = allWriterMade && language.WriterMade;
    inputs.push_back(language.Input);
  }

  // The engine is the input's bytes, or with flag 8 grown to up to
  // 160 KiB, so that its compressed form needs more than one 64 KiB refill
  // of the decompressor's input. Most inputs stay small, and fast.
  const std::string head = in.Bytes(2048);
  const uint32_t grownSize = uint32_t(in.U16()) * 4 % (160u << 10);
  const uint32_t engineSize = std::max<uint32_t>(uint32_t(head.size()), (flags & 8) ? grownSize : 0) + 1;
  const std::string engine = vell::testing::GrowEngine(head, engineSize, in.U32());

  vell::TLzmaEncoderOptions compression;
  compression.Preset = 0;
  compression.Lc = in.Byte() % 5;
  compression.Lp = in.Byte() % (5 - compression.Lc);
  compression.Pb = in.Byte() % 5;
  compression.DictionarySize = 1u << (12 + in.Byte() % 7);
  const std::string fileData = in.Bytes(64);
  const std::string block2 = in.Bytes(64);
  const std::string block1 = vell::BuildSetupRecords(header, inputs) + in.Bytes(64);

  const std::string loader = vell::TPeImageFixture().Make();
  vell::TBuiltSetup setup = vell::BuildSetup({loader, engine, fileData, block1, block2, compression});
  std::string& image = setup.Bytes;
  const vell::TSetupLayout& layout = setup.Layout;

  // Damage: each edit XORs one byte of the table, block 1, the engine
  // block or anywhere.
  const uint8_t edits = in.Byte() % 5;
  for (uint8_t i = 0; i < edits; ++i) {
    const uint8_t region = in.Byte() % 4;
    const uint32_t offset = in.U32();
    const uint8_t mask = in.Byte() | 1;
    uint64_t at = 0;
    switch (region) {
      case 0: at = layout.TableOffset + offset % vell::kOffsetTableSize; break;
      case 1: at = layout.Block1Offset + offset % (layout.Block2Offset - layout.Block1Offset); break;
      case 2: at = layout.EngineBlockOffset + offset % (layout.ContainerSize - layout.EngineBlockOffset); break;
      default: at = offset % image.size(); break;
    }
    image[at] = char(image[at] ^ mask);
  }
  if (flags & 1) {
    vell::TLoaderOffsetTable table;
    std::memcpy(&table, image.data() + layout.TableOffset, sizeof table);
    table.TableCRC32 = vell::Crc32Of(&table, offsetof(vell::TLoaderOffsetTable, TableCRC32));
    std::memcpy(&image[layout.TableOffset], &table, sizeof table);
  }
  if (flags & 2) {
    ResealBlock(image, layout.Block1Offset);
    ResealBlock(image, layout.EngineBlockOffset);
  }
  if (flags & 4) image.resize(image.size() - std::min<size_t>(image.size(), in.U16()));

  vell::TInspectOptions options;
  options.MaxEngineSize = 1u << 20;
  const vell::TInspectReport report = vell::InspectSetup(image, options);
  if (edits == 0 && !(flags & 4) && allWriterMade) {
    Require(report.Accepted());
    const vell::TInspectCheck* engineCrc = report.Find(vell::kCheckEngineCrc);
    Require(engineCrc != nullptr && engineCrc->Outcome == vell::coPassed);
  }
  return 0;
}
