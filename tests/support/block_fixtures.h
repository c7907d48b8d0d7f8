#pragma once
// Compressed blocks and LZMA1 streams for the reader's tests, written here
// from the format rather than with the toolkit's writers, so that a fault
// the writers and the reader share cannot hide itself.

#include <lzma.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "container/crc32.h"

namespace vell::testdata {

// What a stream is encoded with; 3, 0, 2 are every preset's lc, lp, pb
// (properties byte 0x5D).
struct TLzma1Params {
  uint32_t Preset = 6;
  uint32_t DictionarySize = 1u << 21;
  uint32_t Lc = 3;
  uint32_t Lp = 0;
  uint32_t Pb = 2;
};

// The 5 properties bytes, then liblzma's raw LZMA1 stream (with its end
// marker) of `content`.
inline std::string Lzma1Stream(std::string_view content, const TLzma1Params& params = {}) {
  lzma_options_lzma lzma;
  if (lzma_lzma_preset(&lzma, params.Preset)) throw std::runtime_error("bad LZMA preset");
  lzma.dict_size = params.DictionarySize;
  lzma.lc = params.Lc;
  lzma.lp = params.Lp;
  lzma.pb = params.Pb;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::string out(5, '\0');
  if (lzma_properties_encode(filters, reinterpret_cast<uint8_t*>(out.data())) != LZMA_OK) {
    throw std::runtime_error("cannot encode LZMA1 properties");
  }
  // Incompressible content grows by a little; the end marker adds a few bytes.
  out.resize(5 + content.size() + content.size() / 16 + 4096);
  size_t used = 5;
  if (lzma_raw_buffer_encode(filters, nullptr, reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                             reinterpret_cast<uint8_t*>(out.data()), &used, out.size()) != LZMA_OK) {
    throw std::runtime_error("LZMA1 encoding failed");
  }
  out.resize(used);
  return out;
}

// A block around `payload`: a header of the stored size and the flag behind
// their CRC, then the payload in 4096-byte chunks, each behind its CRC.
inline std::string BlockAround(std::string_view payload, bool compressed) {
  std::string chunks;
  for (size_t at = 0; at < payload.size(); at += 4096) {
    const std::string_view chunk = payload.substr(at, 4096);
    AppendU32LE(chunks, Crc32Of(chunk.data(), chunk.size()));
    chunks.append(chunk);
  }
  std::string fields;
  AppendU32LE(fields, uint32_t(chunks.size()));
  fields.push_back(compressed ? 1 : 0);
  std::string block;
  AppendU32LE(block, Crc32Of(fields.data(), fields.size()));
  return block + fields + chunks;
}

inline std::string StoredBlock(std::string_view content) { return BlockAround(content, false); }

inline std::string CompressedBlock(std::string_view content, const TLzma1Params& params = {}) {
  return BlockAround(Lzma1Stream(content, params), true);
}

}  // namespace vell::testdata
