#pragma once
// A second LZMA1 encoder, independent of the decoder under test and of
// liblzma: it codes every byte as a literal, which is a valid LZMA1 stream
// for any lc 0-8, lp 0-4, pb 0-4, including those liblzma cannot encode
// (lc + lp > 4). No end marker: the reader knows how many bytes it wants.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "tests/support/block_fixtures.h"

namespace vell::testdata {

class TLiteralRangeEncoder {
 public:
  explicit TLiteralRangeEncoder(std::string& out) : Out(out) {}

  void EncodeBit(uint16_t& probability, unsigned bit) {
    const uint32_t bound = (Range >> 11) * probability;
    if (bit == 0) {
      Range = bound;
      probability = uint16_t(probability + ((2048 - probability) >> 5));
    } else {
      Low += bound;
      Range -= bound;
      probability = uint16_t(probability - (probability >> 5));
    }
    while (Range < (1u << 24)) {
      Range <<= 8;
      ShiftLow();
    }
  }

  void Flush() {
    for (int i = 0; i < 5; ++i) ShiftLow();
  }

 private:
  // Carries propagate into the bytes held back in Cache and CacheSize.
  void ShiftLow() {
    if (uint32_t(Low) < 0xFF000000u || (Low >> 32) != 0) {
      uint8_t held = Cache;
      do {
        Out.push_back(char(uint8_t(held + uint8_t(Low >> 32))));
        held = 0xFF;
      } while (--CacheSize != 0);
      Cache = uint8_t(Low >> 24);
    }
    ++CacheSize;
    Low = (Low & 0x00FFFFFF) << 8;
  }

  std::string& Out;
  uint64_t Low = 0;
  uint32_t Range = 0xFFFFFFFF;
  uint8_t Cache = 0;
  uint64_t CacheSize = 1;
};

// The 5 properties bytes and the literal-only stream of `content`; uses
// params.Lc, Lp, Pb and DictionarySize.
inline std::string EncodeLiteralLZMA1Stream(std::string_view content, const TLzma1Params& params) {
  const uint32_t lc = params.Lc, lp = params.Lp, pb = params.Pb;
  std::string out(1, char((pb * 5 + lp) * 9 + lc));
  AppendU32LE(out, params.DictionarySize);
  // Every symbol is a literal, so the state stays 0: one "is match"
  // probability per position state, and plain (not matched) literals.
  std::vector<uint16_t> isMatch(size_t(1) << pb, 1024);
  std::vector<uint16_t> literals(size_t(0x300) << (lc + lp), 1024);
  TLiteralRangeEncoder encoder(out);
  uint8_t previous = 0;
  for (size_t pos = 0; pos < content.size(); ++pos) {
    encoder.EncodeBit(isMatch[pos & ((1u << pb) - 1)], 0);
    const size_t context = ((pos & ((1u << lp) - 1)) << lc) + (previous >> (8 - lc));
    uint16_t* probabilities = &literals[context * 0x300];
    const uint8_t byte = uint8_t(content[pos]);
    unsigned symbol = 1;
    for (int bit = 7; bit >= 0; --bit) {
      const unsigned b = (byte >> bit) & 1;
      encoder.EncodeBit(probabilities[symbol], b);
      symbol = symbol << 1 | b;
    }
    previous = byte;
  }
  encoder.Flush();
  return out;
}

}  // namespace vell::testdata
