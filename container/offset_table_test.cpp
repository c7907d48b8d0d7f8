/*
 * Tests the offset table checks: the CRC of a known table, CheckContainer on a small in-memory
 * container and on damaged copies of it, and the fallback text of the data-corrupt message. Each
 * defect case builds a fresh container and damages it. It then compares the outcome that
 * CheckMessage turns into text, so a failure names its case.
 */
#include "container/offset_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/loader_messages.h"
#include "container/crc32.h"
#include "container/memory_file.h"

namespace vell {
namespace {

// A fully filled table whose TableCRC32 already matches its other fields; ExampleTableCrc pins
// that value.
TLoaderOffsetTable ExampleTable() {
  TLoaderOffsetTable t;
  std::memcpy(t.Magic, kOffsetTableMagic, sizeof t.Magic);
  t.FormatVersion = 1;
  t.ContainerSize = 10657316;
  t.EngineBlockOffset = 10420666;
  t.EngineSize = 704512;
  t.EngineCRC32 = 0x3774364C;
  t.HeaderOffset = 10401937;
  t.FileDataOffset = 54272;
  t.TableCRC32 = 0x75438AAA;
  return t;
}

// Recomputes TableCRC32 over the table's first 40 bytes; any edit to a field in that range needs
// this afterwards, or the stale CRC stays.
void Reseal(TLoaderOffsetTable& t) { t.TableCRC32 = Crc32Of(&t, 40); }

// A small container: image bytes, the signature at HeaderOffset, then a
// block-1 stand-in; the table describes exactly this file.
struct Container {
  TLoaderOffsetTable table;
  std::string bytes;
};

// 100 image bytes put HeaderOffset at 100; the 64-byte signature and the 9 bytes of "block one"
// give a ContainerSize of 173.
Container SmallContainer() {
  Container c;
  c.bytes.assign(100, 'I');
  const uint32_t header = uint32_t(c.bytes.size());
  c.bytes.append(reinterpret_cast<const char*>(kSetupDataSignature), 64);
  c.bytes.append("block one");
  c.table = ExampleTable();
  c.table.HeaderOffset = header;
  c.table.ContainerSize = uint32_t(c.bytes.size());
  // Needed because HeaderOffset and ContainerSize changed after ExampleTable's CRC was computed.
  Reseal(c.table);
  return c;
}

// Reduces the check's outcome to one comparable string: "ok", "EFileError" with its code, or the
// exception text.
std::string CheckMessage(TCustomFile& file, const TLoaderOffsetTable& table) {
  try {
    CheckContainer(file, table);
  } catch (const EFileError& e) {
    return "EFileError " + std::to_string(e.ErrorCode);
  } catch (const Exception& e) {
    return e.what();
  }
  return "ok";
}

TEST(OffsetTable, ExampleTableCrc) {
  const TLoaderOffsetTable t = ExampleTable();
  EXPECT_EQ(Crc32Of(&t, 40), 0x75438AAAu);
}

TEST(CheckContainer, AcceptsWholeContainerAndStopsAtBlockOne) {
  Container c = SmallContainer();
  TMemoryFile file(c.bytes);
  EXPECT_EQ(CheckMessage(file, c.table), "ok");
  // A passing check leaves the file just past the signature, 100 + 64 = 164 here, not at the
  // container's end.
  EXPECT_EQ(file.QueryPosition(), c.table.HeaderOffset + 64u);
}

TEST(CheckContainer, DefectsInOrder) {
  // Most defects must raise this same text, the built-in one while no language message is loaded.
  const std::string corrupt = kBuiltInCorruptText;
  struct Case {
    const char* what;
    void (*damage)(Container&);
    std::string expected;
  } cases[] = {
      {"appended bytes are fine", [](Container& c) { c.bytes += "trailer"; }, "ok"},
      {"new magic, resealed", [](Container& c) { c.table.Magic[3] ^= 1; Reseal(c.table); }, "ok"},
      {"version 2 fails whatever its CRC",
       [](Container& c) { c.table.FormatVersion = 2; Reseal(c.table); }, corrupt},
      {"flipped size bit, old CRC", [](Container& c) { c.table.ContainerSize ^= 1; }, corrupt},
      {"one byte short", [](Container& c) { c.bytes.pop_back(); }, corrupt},
      {"non-zero byte among the signature's zeros",
       [](Container& c) { c.bytes[c.table.HeaderOffset + 40] = 1; }, corrupt},
      {"signature text differs", [](Container& c) { c.bytes[c.table.HeaderOffset] = 'v'; }, corrupt},
      {"file ends inside the signature",
       [](Container& c) {
         // 173 - 10 = 163, so only 10 of the signature's 64 bytes remain; the read runs out and
         // gives a file error instead of the corrupt text.
         c.table.HeaderOffset = uint32_t(c.bytes.size() - 10);
         Reseal(c.table);
       },
       "EFileError 38"},
  };
  // Every case starts from an undamaged container, so damage never accumulates between cases.
  for (const auto& k : cases) {
    Container c = SmallContainer();
    k.damage(c);
    TMemoryFile file(c.bytes);
    EXPECT_EQ(CheckMessage(file, c.table), k.expected) << k.what;
  }
}

TEST(RaiseDataCorrupt, BuiltInTextUntilALanguageIsLoaded) {
  auto text = [] {
    try {
      RaiseDataCorrupt();
    } catch (const Exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // Cleared first so the result does not depend on earlier tests; an empty entry falls back to the
  // built-in text.
  LoaderMessages[MsgDataCorrupt].clear();
  EXPECT_EQ(text(), kBuiltInCorruptText);
  LoaderMessages[MsgDataCorrupt] = "Die Setup-Dateien sind beschaedigt.";
  EXPECT_EQ(text(), "Die Setup-Dateien sind beschaedigt.");
  // Emptied again so later tests see the built-in text.
  LoaderMessages[MsgDataCorrupt].clear();
}

}  // namespace
}  // namespace vell
