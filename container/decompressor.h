#pragma once
// The decompressor interface of the block reader, and the LZMA1 decompressor.

#include <cstdint>
#include <functional>
#include <memory>

namespace vell {

// Delivers up to `count` bytes into `buffer` and returns how many; fewer,
// down to 0, means the end of the block's content.
using TReadCallback = std::function<int32_t(void* buffer, int32_t count)>;

// Told, in order, how much of a last read's buffer is settled: those
// leading bytes are final and nothing reads them back any more, so the
// caller may change them while they are still in cache.
class TSettledOutput {
 public:
  virtual void Settled(uint32_t end) = 0;

 protected:
  ~TSettledOutput() = default;
};

class TCustomDecompressor {
 public:
  explicit TCustomDecompressor(TReadCallback readCallback) : ReadCallback(std::move(readCallback)) {}
  virtual ~TCustomDecompressor() = default;
  TCustomDecompressor(const TCustomDecompressor&) = delete;
  TCustomDecompressor& operator=(const TCustomDecompressor&) = delete;

  // Writes exactly `count` bytes of output into `buffer` or raises;
  // successive calls continue the same stream.
  virtual void Decompress(void* buffer, int32_t count) = 0;
  // The next Decompress begins a new stream with its own properties.
  virtual void Restart() = 0;
  // Decompress for the stream's last read, which may then use the buffer
  // as its own window; `settled` hears of the output as it becomes final,
  // up to `count` at the end. Afterwards only Restart may follow.
  virtual void DecompressLast(void* buffer, uint32_t count, TSettledOutput& settled) = 0;

 protected:
  TReadCallback ReadCallback;
};

// Stands in for a virtual constructor: makes a decompressor bound to a
// read callback.
using TDecompressorClass = std::unique_ptr<TCustomDecompressor> (*)(TReadCallback);

// Implemented in lzma1_decompressor.cpp.
std::unique_ptr<TCustomDecompressor> NewLZMA1SmallDecompressor(TReadCallback readCallback);
inline constexpr TDecompressorClass TLZMA1SmallDecompressorClass = &NewLZMA1SmallDecompressor;

}  // namespace vell
