#include "container/call_addresses.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vell {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Convert(Bytes b, bool toAbsolute, uint32_t offset = 0) {
  ConvertCallAddresses(b.data(), int32_t(b.size()), toAbsolute, offset);
  return b;
}

TEST(CallAddresses, WorkedExample) {
  const Bytes executable = {0x90, 0xE8, 0x0A, 0x00, 0x00, 0x00, 0xE9, 0xF5,
                            0xFF, 0xFF, 0xFF, 0xE8, 0x12, 0x34, 0x56, 0x78};
  const Bytes stored = {0x90, 0xE8, 0x10, 0x00, 0x00, 0x00, 0xE9, 0x00,
                        0x00, 0x00, 0x00, 0xE8, 0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(Convert(executable, true), stored);
  EXPECT_EQ(Convert(stored, false), executable);
}

TEST(CallAddresses, EdgeCases) {
  struct Case {
    const char* what;
    Bytes in;
    bool toAbsolute;
    uint32_t offset;
    Bytes out;
  } cases[] = {
      {"empty", {}, true, 0, {}},
      {"four bytes starting with E8", {0xE8, 0, 0, 0}, true, 0, {0xE8, 0, 0, 0}},
      {"opcode in the last four bytes", {0x90, 0xE8, 1, 0, 0}, true, 0, {0x90, 0xE8, 1, 0, 0}},
      {"operand bytes are not opcodes", {0xE8, 0xE8, 0, 0, 0}, true, 0, {0xE8, 0xED, 0, 0, 0}},
      {"other top byte left, still skipped",
       {0xE8, 0xE8, 0, 0, 0x12, 0x90},
       true,
       0,
       {0xE8, 0xE8, 0, 0, 0x12, 0x90}},
      {"address offset raises targets", {0xE8, 0x0A, 0, 0, 0}, true, 0x1000, {0xE8, 0x0F, 0x10, 0, 0}},
      {"wraps at 2^24", {0xE8, 0xFF, 0xFF, 0x7F, 0x00}, true, 0xFFFFF0, {0xE8, 0xF4, 0xFF, 0x7F, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Convert(c.in, c.toAbsolute, c.offset), c.out) << c.what;
    EXPECT_EQ(Convert(c.out, !c.toAbsolute, c.offset), c.in) << c.what << " (back)";
  }
}

TEST(CallAddresses, BothDirectionsAreInversesOnRandomBuffers) {
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    Bytes b(random() % 300);
    // Plenty of opcodes and 0x00/0xFF top bytes, so most operands convert.
    for (auto& x : b) {
      const uint32_t r = random() % 8;
      x = r == 0 ? 0xE8 : r == 1 ? 0xE9 : r == 2 ? 0x00 : r == 3 ? 0xFF : uint8_t(random());
    }
    const uint32_t offset = random();
    EXPECT_EQ(Convert(Convert(b, true, offset), false, offset), b);
    EXPECT_EQ(Convert(Convert(b, false, offset), true, offset), b);
  }
}

// The plain one-byte-at-a-time scan, as a reference for the word-wise one.
void ReferenceConvert(uint8_t* b, int32_t size, bool toAbsolute, uint32_t offset) {
  for (int32_t i = 0; i < size - 4;) {
    if (b[i] != 0xE8 && b[i] != 0xE9) {
      ++i;
      continue;
    }
    const uint8_t top = b[i + 4];
    if (top == 0x00 || top == 0xFF) {
      const uint32_t next = (offset + uint32_t(i) + 5) & 0xFFFFFF;
      uint32_t d = b[i + 1] | uint32_t(b[i + 2]) << 8 | uint32_t(b[i + 3]) << 16;
      if (toAbsolute && (d & 0x800000)) b[i + 4] = uint8_t(~top);
      d = (toAbsolute ? d + next : d - next) & 0xFFFFFF;
      if (!toAbsolute && (d & 0x800000)) b[i + 4] = uint8_t(~top);
      b[i + 1] = uint8_t(d);
      b[i + 2] = uint8_t(d >> 8);
      b[i + 3] = uint8_t(d >> 16);
    }
    i += 5;
  }
}

TEST(CallAddresses, SameAsTheByteByByteScanOnRandomBuffers) {
  std::mt19937 random(777);
  for (int round = 0; round < 3000; ++round) {
    // Sparse and dense opcodes, runs of them, and every small size.
    Bytes b(round < 100 ? round % 40 : random() % 2000);
    const uint32_t density = 2 + random() % 200;
    for (auto& x : b) {
      const uint32_t r = random() % density;
      x = r == 0 ? 0xE8 : r == 1 ? 0xE9 : r == 2 ? 0x00 : r == 3 ? 0xFF : uint8_t(random());
    }
    const uint32_t offset = random();
    for (bool toAbsolute : {false, true}) {
      Bytes expected = b;
      ReferenceConvert(expected.data(), int32_t(expected.size()), toAbsolute, offset);
      ASSERT_EQ(Convert(b, toAbsolute, offset), expected) << round << (toAbsolute ? " to absolute" : " to relative");
    }
  }
}

}  // namespace
}  // namespace vell
