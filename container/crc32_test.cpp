/*
 * Checks the CRC-32 against known values, against continuing in pieces, and against a plain
 * one-table byte-by-byte loop at every length and start.
 */
#include "container/crc32.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_bytes.h"

namespace vell {
namespace {

TEST(Crc32, KnownVectors) {
  struct Case {
    std::string bytes;
    uint32_t crc;
  } cases[] = {
      {"", 0},
      {"abc", 0x352441C2},
      {std::string("\x20\x40\x00\x00\x01", 5), 0xEBF0B0B2},  // a block header
      {"123456789", 0xCBF43926},
  };
  for (const auto& c : cases) EXPECT_EQ(Crc32Of(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
}

TEST(Crc32, UpdateContinuesAcrossPieces) {
  std::string data;
  for (int i = 0; i < 1000; ++i) data.push_back(char(i * 7 + 3));
  const uint32_t whole = Crc32Of(data.data(), data.size());
  for (size_t cut : {size_t(0), size_t(1), size_t(500), size_t(999), size_t(1000)}) {
    // Continuing from the first piece's unfinished value, then inverting once, must give the whole
    // range's CRC, even when either piece is empty.
    uint32_t v = Crc32Update(0xFFFFFFFF, data.data(), cut);
    v = Crc32Update(v, data.data() + cut, data.size() - cut);
    EXPECT_EQ(v ^ 0xFFFFFFFF, whole) << "cut at " << cut;
  }
}

// Eight bytes at a time, with a tail of 0 to 7: the same values as the
// plain byte-at-a-time definition at every length and start.
TEST(Crc32, SameAsBytewiseAtEveryLengthAndStart) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i;
    for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    table[i] = v;
  }
  const std::string data = testdata::Pattern(300, 77);
  // Starts 0 to 8 shift the data against the 8-byte steps. Lengths up to 300 reach the 64-byte
  // carry-less path where the processor has it, together with its remainder. A start value other
  // than 0xFFFFFFFF shows that the running value is really used.
  for (size_t start = 0; start < 9; ++start) {
    for (size_t size = 0; start + size <= data.size(); ++size) {
      uint32_t expected = 0x12345678;
      for (size_t i = start; i < start + size; ++i) expected = table[(expected ^ uint8_t(data[i])) & 0xFF] ^ (expected >> 8);
      ASSERT_EQ(Crc32Update(0x12345678, data.data() + start, size), expected) << start << "+" << size;
    }
  }
}

}  // namespace
}  // namespace vell
