#pragma once
// The writing side of compressed blocks: what the loader's block reader
// takes, byte for byte.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/writers/writers_byte_stream.h"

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

// The LZMA1 stream of content fed in pieces: the 5 properties bytes, then
// liblzma's raw LZMA1 data, handed to `output` as it comes. The stream is
// the same however the content is split. (With the options' own Encoder
// the content is gathered and encoded at Finish.)
class TLzma1Encoder {
 public:
  using TOutput = std::function<void(const char* data, size_t size)>;
  TLzma1Encoder(const TLzmaEncoderOptions& options, TOutput output);
  ~TLzma1Encoder();
  TLzma1Encoder(const TLzma1Encoder&) = delete;
  TLzma1Encoder& operator=(const TLzma1Encoder&) = delete;

  void Feed(const char* data, size_t size);
  // Ends the stream; nothing may be fed after.
  void Finish();

 private:
  struct TStream;
  void Run(int action);

  TLzmaEncoderOptions Options;
  TOutput Output;
  std::unique_ptr<TStream> Stream;
  std::string Gathered;  // for the options' own Encoder
};

// One block written to a sink as its payload arrives: the 9-byte header
// as a placeholder, each 4096-byte chunk behind its CRC, and the header
// itself once the stored size is known.
class TBlockSinkWriter {
 public:
  TBlockSinkWriter(TByteSink& sink, bool compressed);
  // Raises std::length_error once the stored size would pass 2 GiB - 1,
  // the most the block reader takes.
  void Add(const char* payload, size_t size);
  // Writes the last chunk and the header; returns the block's whole size.
  uint64_t Finish();

 private:
  void WriteChunk();

  TByteSink& Sink;
  bool Compressed;
  uint64_t HeaderOffset;
  uint64_t StoredSize = 0;
  std::string Chunk;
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
