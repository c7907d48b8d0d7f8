#pragma once
// The LZMA1 decompressor of compressed blocks: a 5-byte properties header
// (lc/lp/pb byte, u32 dictionary size) followed by raw LZMA1 data, decoded
// by liblzma's raw LZMA1 decoder.

#include <lzma.h>

#include <cstdint>

#include "container/decompressor.h"
#include "container/lzma_budget_allocator.h"

namespace vell {

constexpr uint32_t kLZMA1MaxDictionarySize = 64u << 20;
constexpr int32_t kLZMA1InputBufferSize = 65536;

// What liblzma may hold beyond the work area a stream's properties call
// for: its literal probabilities are sized for lc + lp = 4 whatever the
// stream uses (up to 23040 bytes more than the work area counts), its LZ
// layer keeps a 4 KiB staging buffer and rounds the dictionary up to at
// least 4096 bytes and to a multiple of 16, and its coder structures take
// a few hundred bytes: at most 31.6 KiB with liblzma 5.4 (lc 0, lp 0,
// dictionary 1). 64 KiB leaves room for other liblzma versions.
constexpr uint32_t kLZMA1LibraryAllowance = 64u << 10;

// Probabilities (16-bit each) plus dictionary, as a stream's properties
// call for them.
uint64_t LZMA1WorkAreaSize(uint32_t lc, uint32_t lp, uint32_t dictionarySize);

class TLZMA1SmallDecompressor : public TCustomDecompressor {
 public:
  // `libraryAllowance` is for tests only.
  explicit TLZMA1SmallDecompressor(TReadCallback readCallback,
                                   uint32_t libraryAllowance = kLZMA1LibraryAllowance);
  ~TLZMA1SmallDecompressor() override;

  // Raises ECompressDataError "lzmadecompsmall: Compressed data is
  // corrupted (N)" for bad data, ECompressInternalError for a liblzma
  // result that is not expected, EOutOfMemory when memory is refused.
  void Decompress(void* buffer, int32_t count) override;
  // Keeps liblzma's memory for reuse; drops buffered input.
  void Restart() override;

  // The current stream's memory budget (0 before its properties were read).
  uint32_t WorkAreaSize() const { return WorkAreaBytes; }
  // Bytes liblzma holds now.
  uint64_t LibraryMemoryInUse() const { return Allocator.InUse(); }

 private:
  void ReadProperties();
  void FillInput();

  bool InputExhausted = false;
  bool PropertiesRead = false;
  // The end marker was decoded: the stream has no more output.
  bool EndReached = false;
  const uint32_t LibraryAllowance;
  uint32_t WorkAreaBytes = 0;
  TBudgetAllocator Allocator;
  lzma_stream DecoderState = LZMA_STREAM_INIT;
  uint8_t InputBuffer[kLZMA1InputBufferSize];
};

}  // namespace vell
