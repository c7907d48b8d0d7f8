/*
 * Builds the inspector's damage cases from one built setup and its layout. Each case damages a
 * byte string in one spot, names the check expected to fail first, and gives the offset the report
 * should name. FlipBit and ResealTable are the two damage tools. ResealTable rewrites the table
 * CRC so that only the chosen field is wrong.
 */
#pragma once
// Setups damaged in one place each, for the inspector's tests: what breaks,
// the check the loader fails first, and the offset the inspector must name.

#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "container/crc32.h"
#include "toolkit/inspector/setup_inspector.h"
#include "toolkit/writers/setup_builder.h"

namespace vell {

inline void FlipBit(std::string& bytes, uint64_t at) { bytes[at] = char(bytes[at] ^ 0x10); }

// Sets a field of the offset table and a matching TableCRC32.
inline void ResealTable(std::string& bytes, const TBuiltSetup& s, size_t field, uint32_t value) {
  char* table = &bytes[s.Layout.TableOffset];
  PutU32LE(table + field, value);
  // The table's CRC32 at byte 40 covers its first 40 bytes.
  PutU32LE(table + 40, Crc32Of(table, 40));
}

struct TDamagedSetup {
  const char* What;
  std::function<void(std::string&)> Damage;
  std::string Check;
  uint64_t Offset;
};

// `s` must outlive the cases.
inline std::vector<TDamagedSetup> DamagedSetups(const TBuiltSetup& s) {
  const TSetupLayout& l = s.Layout;
  // This is the start of chunk 2, counted from 0, in the engine block: the 9-byte header plus two
  // chunks of 4 CRC bytes and 4096 data bytes each. Flipping byte 50 of it lands in that chunk's
  // data, and the walker reports the chunk's start.
  const uint64_t engineChunk2 = l.EngineBlockOffset + 9 + 2 * (4 + 4096);
  return {
      {"not an executable", [](std::string& b) { b[0] = 'X'; }, kCheckResource, 0},
      {"version 2, resealed", [=, &s](std::string& b) { ResealTable(b, s, 12, 2); }, kCheckVersion, l.TableOffset + 12},
      {"table bit flipped", [=, &s](std::string& b) { FlipBit(b, l.TableOffset + 16); }, kCheckTableCrc,
       l.TableOffset + 40},
      {"one byte short", [](std::string& b) { b.pop_back(); }, kCheckFileSize, l.ContainerSize - 1},
      {"signature padding", [=, &s](std::string& b) { FlipBit(b, l.HeaderOffset + 40); }, kCheckSignature,
       l.HeaderOffset + 40},
      {"block 1 header", [=, &s](std::string& b) { FlipBit(b, l.Block1Offset + 2); }, kCheckBlock1Header,
       l.Block1Offset},
      {"block 1 chunk data", [=, &s](std::string& b) { FlipBit(b, l.Block1Offset + 9 + 4 + 100); }, kCheckSetupRecords,
       l.Block1Offset + 9},
      {"engine chunk 2 data", [=, &s](std::string& b) { FlipBit(b, engineChunk2 + 50); }, kCheckEngineBlock,
       engineChunk2},
      {"engine block one byte beyond the file",
       [=, &s](std::string& b) {
         char* header = &b[l.EngineBlockOffset];
         PutU32LE(header + 4, GetU32LE(header + 4) + 1);
         // Recomputing the header CRC lets the header pass, so the oversized block is what fails,
         // reported at the size field.
         PutU32LE(header, Crc32Of(header + 4, 5));
       },
       kCheckEngineBlock, l.EngineBlockOffset + 4},
      {"engine CRC", [=, &s](std::string& b) { ResealTable(b, s, 28, s.Table.EngineCRC32 ^ 1); }, kCheckEngineCrc,
       l.TableOffset + 28},
  };
}

}  // namespace vell
