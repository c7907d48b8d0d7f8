#include "container/crc32.h"

#include <gtest/gtest.h>

#include <string>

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
    uint32_t v = Crc32Update(0xFFFFFFFF, data.data(), cut);
    v = Crc32Update(v, data.data() + cut, data.size() - cut);
    EXPECT_EQ(v ^ 0xFFFFFFFF, whole) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace vell
