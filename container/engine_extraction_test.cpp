/*
 * Tests DecodeEngine on in-memory files built from a reproducible sample engine. The engine is
 * converted to its stored form, wrapped in a compressed or stored block, and placed between
 * leading bytes and a tail. Decode and DecodeFailure seek to the block first, because DecodeEngine
 * reads at the current position, and turn results or exceptions into strings to compare. Every
 * kind of damage must give the same corruption text, while file errors and refused sizes pass
 * through as their own exceptions.
 */
#include "container/engine_extraction.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/loader_messages.h"
#include "container/call_addresses.h"
#include "container/crc32.h"
#include "container/memory_file.h"
#include "tests/support/block_fixtures.h"
#include "tests/support/shrunk_file.h"

namespace vell {
namespace {

using testdata::TShrunkFile;

// Machine-code-like bytes: calls and jumps with short displacements both
// ways among random bytes, so that the address conversion matters.
std::string SampleEngine(size_t size) {
  // The fixed seed builds the same bytes on every run.
  std::mt19937 random(7);
  std::string engine(size, '\0');
  for (size_t i = 0; i < size; ++i) engine[i] = char(random() % 256);
  // Every 37 bytes, a 5-byte instruction goes wherever it fits whole: E9 at even offsets and E8 at
  // odd ones. Its displacement's high byte is 0xFF when the offset is a multiple of 3 and 0x00
  // otherwise, so offset 0 gets E9 with 0xFF and offset 37 gets E8 with 0x00.
  for (size_t i = 0; i + 5 <= size; i += 37) {
    engine[i] = char(i % 2 ? 0xE8 : 0xE9);
    engine[i + 4] = char(i % 3 ? 0x00 : 0xFF);
  }
  // Starts like an executable image when there is room for two bytes.
  if (size >= 2) engine.replace(0, 2, "MZ");
  return engine;
}

std::string StoredForm(std::string engine) {
  // Converts in the opposite direction from the restorer in DecodeEngine, which passes false, and
  // gives the content the block must carry.
  ConvertCallAddresses(reinterpret_cast<uint8_t*>(engine.data()), int32_t(engine.size()), true, 0);
  return engine;
}

// A file holding some leading bytes, then the engine block, then a tail.
struct EngineFile {
  TLoaderOffsetTable table{};
  std::string bytes;
  std::string engine;
};

EngineFile MakeEngineFile(const std::string& engine, const std::string& block) {
  EngineFile f;
  f.engine = engine;
  // The 333 leading bytes put the block at a non-zero offset, and the trailing text means the
  // decoder must stop at the engine's end. The CRC is taken over the plain engine, as the restorer
  // checks it.
  f.bytes.assign(333, 'L');
  f.table.FormatVersion = 1;
  f.table.EngineBlockOffset = uint32_t(f.bytes.size());
  f.table.EngineSize = uint32_t(engine.size());
  f.table.EngineCRC32 = Crc32Of(engine.data(), engine.size());
  f.bytes += block;
  f.bytes += "after the block";
  return f;
}

EngineFile CompressedEngineFile(size_t size) {
  const std::string engine = SampleEngine(size);
  return MakeEngineFile(engine, testdata::CompressedBlock(StoredForm(engine)));
}

std::string Decode(const EngineFile& f) {
  TMemoryFile file(f.bytes);
  file.SeekTo32(f.table.EngineBlockOffset);
  const auto engine = DecodeEngine(file, f.table);
  // Only EngineSize bytes are copied, because for an empty engine the returned block still holds
  // one byte.
  return std::string(reinterpret_cast<const char*>(engine.data()), f.table.EngineSize);
}

// The specific exceptions are caught first so their code or prefix shows. Any other Exception
// gives just its text, which is what the corruption checks compare.
std::string DecodeFailure(const EngineFile& f) {
  try {
    Decode(f);
  } catch (const EFileError& e) {
    return "EFileError " + std::to_string(e.ErrorCode);
  } catch (const ECompressInternalError& e) {
    return std::string("internal: ") + e.what();
  } catch (const Exception& e) {
    return e.what();
  }
  return "ok";
}

class DecodeEngineTest : public ::testing::Test {
 protected:
  // Clears the message so the next test sees the built-in corruption text again.
  void TearDown() override { LoaderMessages[MsgDataCorrupt].clear(); }
};

TEST_F(DecodeEngineTest, RestoresTheEngineFromCompressedAndStoredBlocks) {
  const EngineFile compressed = CompressedEngineFile(70000);
  EXPECT_EQ(Decode(compressed), compressed.engine);

  const std::string engine = SampleEngine(9000);
  EXPECT_EQ(Decode(MakeEngineFile(engine, testdata::StoredBlock(StoredForm(engine)))), engine);
}

TEST_F(DecodeEngineTest, AnEmptyEngineIsEmpty) {
  const EngineFile f = MakeEngineFile("", testdata::CompressedBlock(""));
  EXPECT_EQ(Decode(f), "");
}

TEST_F(DecodeEngineTest, DamageIsTheCorruptionErrorOfTheActiveLanguage) {
  EngineFile crcMismatch = CompressedEngineFile(20000);
  crcMismatch.table.EngineCRC32 ^= 1;
  EngineFile flippedChunk = CompressedEngineFile(20000);
  flippedChunk.bytes[flippedChunk.table.EngineBlockOffset + 9 + 4 + 100] ^= 0x10;
  EngineFile badHeader = CompressedEngineFile(20000);
  badHeader.bytes[badHeader.table.EngineBlockOffset + 4] ^= 0x01;
  EngineFile tooLong = CompressedEngineFile(20000);
  tooLong.table.EngineSize += 1;  // the stream ends before the bytes wanted
  // A stored block whose content is shorter than the engine size.
  const std::string engine = SampleEngine(5000);
  EngineFile shortStored = MakeEngineFile(engine, testdata::StoredBlock(StoredForm(engine).substr(0, 4000)));

  // Each damage must give the same text, whether it shows while decoding or only at the final CRC
  // check.
  for (const EngineFile* f : {&crcMismatch, &flippedChunk, &badHeader, &tooLong, &shortStored}) {
    EXPECT_EQ(DecodeFailure(*f), kBuiltInCorruptText);
  }
  LoaderMessages[MsgDataCorrupt] = "Die Setup-Dateien sind beschaedigt.";
  EXPECT_EQ(DecodeFailure(crcMismatch), "Die Setup-Dateien sind beschaedigt.");
  EXPECT_EQ(DecodeFailure(flippedChunk), "Die Setup-Dateien sind beschaedigt.");
}

TEST_F(DecodeEngineTest, FileErrorsAndOtherFailuresPassUnchanged) {
  const EngineFile f = CompressedEngineFile(30000);
  // Keeps only 5000 bytes of the block, so reading runs out inside it. The end-of-file code 38
  // then comes out unchanged, not as corruption.
  TShrunkFile cut(f.bytes.substr(0, f.table.EngineBlockOffset + 5000));
  cut.SeekTo32(f.table.EngineBlockOffset);
  try {
    DecodeEngine(cut, f.table);
    FAIL() << "a chunk cut short must raise";
  } catch (const EFileError& e) {
    EXPECT_EQ(e.ErrorCode, kErrorHandleEof);
  }

  EngineFile huge = f;
  // 0x80000000 is above INT32_MAX, so DecodeEngine refuses it before allocating anything.
  huge.table.EngineSize = 0x80000000u;
  EXPECT_EQ(DecodeFailure(huge), "Out of memory");
  // A 32-bit process cannot hold an engine of 1 GiB or more: its run-time
  // refuses the buffer (std::length_error from 2^30 bytes on).
  if (sizeof(void*) == 4) {
    for (uint32_t size : {0x40000000u, 0x60000000u, 0x7FFFFFFFu}) {
      huge.table.EngineSize = size;
      EXPECT_EQ(DecodeFailure(huge), "Out of memory") << size;
    }
  }
}

}  // namespace
}  // namespace vell
