#pragma once
// The writing side of compressed blocks: what the loader's block reader
// takes, byte for byte.

#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

struct TLzmaEncoderOptions {
  uint32_t Preset = 6;                 // liblzma preset level 0-9
  uint32_t DictionarySize = 1u << 21;  // 2 MiB
  // Literal context and position bits, position bits; every preset uses
  // 3, 0, 2 (properties byte 0x5D).
  uint32_t Lc = 3;
  uint32_t Lp = 0;
  uint32_t Pb = 2;
  // Another encoder of the same stream form (properties and raw LZMA1
  // data), for tests of properties liblzma cannot encode; null: liblzma.
  std::string (*Encoder)(std::string_view content, const TLzmaEncoderOptions& options) = nullptr;
};

// The 5 properties bytes followed by liblzma's raw LZMA1 stream (or the
// options' own encoder's).
std::string EncodeLZMA1Stream(std::string_view content, const TLzmaEncoderOptions& options = {});

// A whole block (9-byte header and CRC-protected 4096-byte chunks) around an
// already prepared payload; `compressed` sets the header's flag.
std::string WrapBlock(std::string_view payload, bool compressed);

// The block of `content` compressed with LZMA1, or stored as it is.
std::string MakeCompressedBlock(std::string_view content, const TLzmaEncoderOptions& options = {});
std::string MakeStoredBlock(std::string_view content);

}  // namespace vell
