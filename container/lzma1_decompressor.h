#pragma once
// The LZMA1 decompressor of compressed blocks: a 5-byte properties header
// (lc/lp/pb byte, u32 dictionary size) followed by raw LZMA1 data, decoded
// by the format's reference decoder (LzmaDec) in a work area of our own.

#include <cstddef>
#include <cstdint>

#include "base/work_area.h"
#include "container/decompressor.h"

namespace vell {

constexpr uint32_t kLZMA1MaxDictionarySize = 64u << 20;
constexpr int32_t kLZMA1InputBufferSize = 65536;

// Probabilities (16-bit each) plus dictionary, as a stream's properties
// call for them.
uint64_t LZMA1WorkAreaSize(uint32_t lc, uint32_t lp, uint32_t dictionarySize);

class TLZMA1SmallDecompressor : public TCustomDecompressor {
 public:
  explicit TLZMA1SmallDecompressor(TReadCallback readCallback);

  // Raises ECompressDataError "lzmadecompsmall: Compressed data is
  // corrupted (N)" for bad data, ECompressInternalError for a decoder
  // result that is not expected, EOutOfMemory when memory is refused.
  void Decompress(void* buffer, int32_t count) override;
  // Keeps the work area for reuse; drops buffered input. After a call
  // that failed while reading the properties or decoding, every later
  // call raises error 5 until Restart.
  void Restart() override;
  // The first read of a stream decodes straight into the buffer, and a
  // byte is settled once it lies further back than the dictionary reaches.
  // After it, every call raises error 5 until Restart.
  void DecompressLast(void* buffer, uint32_t count, TSettledOutput& settled) override;

  // The current stream's work area by the size formula (0 before any
  // stream's properties were read).
  uint32_t WorkAreaSize() const { return WorkAreaBytes; }
  // The block actually held: the formula's size plus the few bytes the
  // decoder's own layout needs beyond it.
  size_t WorkAreaBlockSize() const { return WorkArea.size(); }

 private:
  void ReadProperties();
  void FillInput();
  void DecompressInto(void* buffer, size_t count, TSettledOutput* settled);
  void DecodeInto(uint8_t* out, size_t count, TSettledOutput* settled);
  void DecodeStraightInto(uint8_t* out, size_t count, TSettledOutput* settled);
  size_t DecodeUpTo(size_t limit);

  bool InputExhausted = false;
  bool PropertiesRead = false;
  // The end marker was decoded: the stream has no more output.
  bool EndReached = false;
  // A call failed while reading the properties or decoding: every later
  // one raises error 5 until Restart.
  bool Failed = false;
  // LzmaDec's CLzmaDec, kept opaque so that its C headers stay out of
  // every includer; the size is checked where it is used.
  alignas(8) unsigned char DecoderState[192];
  TWorkArea WorkArea;
  uint32_t WorkAreaBytes = 0;
  const uint8_t* InputNext = nullptr;
  size_t InputAvail = 0;
  uint8_t InputBuffer[kLZMA1InputBufferSize];
};

}  // namespace vell
