/*
 * Tests the E8/E9 call-address conversion. It covers hand-traced examples, edge cases at the
 * buffer's end and at the 24-bit wrap, and round trips on random buffers. It also checks agreement
 * with a plain byte-by-byte reference scan, and TCallAddressStream fed in pieces against the
 * whole-buffer pass.
 */
#include "container/call_addresses.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // The E8 at 1 gets target 1 + 5 + 0x0A = 0x10. The E9 at 6 has displacement 0xFFFFF5, whose bit
  // 23 flips its top byte from 0xFF to 0x00, and 0xFFFFF5 + 11 wraps to 0. The E8 at 11 is left
  // alone, because its top byte 0x78 is neither 0x00 nor 0xFF.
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
  // Each case is run both ways. In "wraps at 2^24", next is 0xFFFFF0 + 5 = 0xFFFFF5, and 0x7FFFFF
  // + 0xFFFFF5 keeps only 0x7FFFF4. In "operand bytes are not opcodes", the second E8 is the first
  // operand byte and becomes 0xE8 + 5 = 0xED.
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
    // Any 32-bit offset, although only its low 24 bits reach the result through the masked `next`.
    const uint32_t offset = random();
    EXPECT_EQ(Convert(Convert(b, true, offset), false, offset), b);
    EXPECT_EQ(Convert(Convert(b, false, offset), true, offset), b);
  }
}

// The plain one-byte-at-a-time scan, as a reference for the word-wise one.
void ReferenceConvert(uint8_t* b, int32_t size, bool toAbsolute, uint32_t offset) {
  // Stops 4 bytes before the end, so an opcode there has no full operand and stays as it is.
  for (int32_t i = 0; i < size - 4;) {
    if (b[i] != 0xE8 && b[i] != 0xE9) {
      ++i;
      continue;
    }
    const uint8_t top = b[i + 4];
    if (top == 0x00 || top == 0xFF) {
      const uint32_t next = (offset + uint32_t(i) + 5) & 0xFFFFFF;
      uint32_t d = b[i + 1] | uint32_t(b[i + 2]) << 8 | uint32_t(b[i + 3]) << 16;
      // The top byte flips on the relative displacement's bit 23. Going to absolute, the input is
      // tested before adding. Going back, the result is tested after subtracting. So both
      // directions test the same value.
      if (toAbsolute && (d & 0x800000)) b[i + 4] = uint8_t(~top);
      d = (toAbsolute ? d + next : d - next) & 0xFFFFFF;
      if (!toAbsolute && (d & 0x800000)) b[i + 4] = uint8_t(~top);
      b[i + 1] = uint8_t(d);
      b[i + 2] = uint8_t(d >> 8);
      b[i + 3] = uint8_t(d >> 16);
    }
    // Moves past all five bytes whether or not the operand changed.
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

// Feeds `in` to a stream in pieces that end at `cuts` (ascending), then the
// rest; after each piece, what the stream calls final must already be the
// whole-buffer pass's bytes, and must not lag more than 4 bytes behind.
::testing::AssertionResult StreamsLikeTheWholePass(const Bytes& in, const std::vector<int32_t>& cuts,
                                                   bool toAbsolute, uint32_t offset) {
  const Bytes expected = Convert(in, toAbsolute, offset);
  Bytes b = in;
  const int32_t size = int32_t(b.size());
  TCallAddressStream stream(b.data(), size, toAbsolute, offset);
  std::vector<int32_t> ends = cuts;
  ends.push_back(size);
  int32_t final = 0;
  for (int32_t available : ends) {
    const int32_t now = stream.Advance(available);
    // A count may not drop, may not pass the bytes given, may lag at most 4 behind them, and must
    // cover the whole buffer once every byte is there.
    if (now < final || now > available || now < available - 4 || (available == size && now != size))
      return ::testing::AssertionFailure() << "final " << now << " after " << available << " of " << size;
    // Bytes reported final must already hold their finished values, since later Advance calls are
    // not allowed to touch them.
    if (!std::equal(b.begin(), b.begin() + now, expected.begin()))
      return ::testing::AssertionFailure() << "a byte before " << now << " still differs after " << available;
    final = now;
  }
  if (b != expected) return ::testing::AssertionFailure() << "the result differs";
  return ::testing::AssertionSuccess();
}

TEST(CallAddressStream, SameAsTheWholeBufferPassHoweverThePiecesAreCut) {
  std::mt19937 random(2718);
  for (int round = 0; round < 300; ++round) {
    Bytes b(round < 40 ? round : 5 + random() % 200);
    const uint32_t density = 2 + random() % 12;
    for (auto& x : b) {
      const uint32_t r = random() % density;
      x = r == 0 ? 0xE8 : r == 1 ? 0xE9 : r == 2 ? 0x00 : r == 3 ? 0xFF : uint8_t(random());
    }
    const uint32_t offset = random();
    const int32_t size = int32_t(b.size());
    for (bool toAbsolute : {false, true}) {
      // A cut at every offset of every 5-byte call, from before its
      // opcode to after its last operand byte.
      for (int32_t call = 0; call < size; ++call) {
        if (b[call] != 0xE8 && b[call] != 0xE9) continue;
        // Cuts from the opcode to 5 bytes past it place every split of a call, before, inside and
        // after its operand, at a piece boundary.
        for (int32_t at = call; at <= call + 5 && at <= size; ++at)
          ASSERT_TRUE(StreamsLikeTheWholePass(b, {at}, toAbsolute, offset)) << round << " cut at " << at;
      }
      // Many pieces: empty ones, single bytes, and longer runs.
      std::vector<int32_t> cuts;
      // Steps of 0 to 8 give repeated cuts, which are empty pieces, as well as single bytes and
      // longer runs.
      for (int32_t at = 0; at < size; at += int32_t(random() % 9)) cuts.push_back(at);
      ASSERT_TRUE(StreamsLikeTheWholePass(b, cuts, toAbsolute, offset)) << round << " in pieces";
    }
  }
}

}  // namespace
}  // namespace vell
