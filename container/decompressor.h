#pragma once
// The decompressor interface of the block reader, and the LZMA1 decompressor.

#include <cstdint>
#include <functional>
#include <memory>

namespace vell {

// Delivers up to `count` bytes into `buffer` and returns how many; fewer,
// down to 0, means the end of the block's content.
using TReadCallback = std::function<int32_t(void* buffer, int32_t count)>;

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
