#include "container/lzma1_decompressor.h"

#include <string>

#include "base/bytes.h"
#include "base/exceptions.h"

namespace vell {

namespace {

[[noreturn]] void RaiseDataError(int number) {
  throw ECompressDataError("lzmadecompsmall: Compressed data is corrupted (" + std::to_string(number) + ")");
}

[[noreturn]] void RaiseDecoderResult(lzma_ret result) {
  if (result == LZMA_MEM_ERROR) throw EOutOfMemory();
  throw ECompressInternalError("lzmadecompsmall: LzmaDecode failed (" + std::to_string(int(result)) + ")");
}

}  // namespace

uint64_t LZMA1WorkAreaSize(uint32_t lc, uint32_t lp, uint32_t dictionarySize) {
  return 2 * (1846 + (uint64_t(768) << (lc + lp))) + dictionarySize;
}

TLZMA1SmallDecompressor::TLZMA1SmallDecompressor(TReadCallback readCallback, uint32_t libraryAllowance)
    : TCustomDecompressor(std::move(readCallback)), LibraryAllowance(libraryAllowance) {
  DecoderState.allocator = Allocator.LzmaAllocator();
}

TLZMA1SmallDecompressor::~TLZMA1SmallDecompressor() {
  lzma_end(&DecoderState);
  WorkAreaBytes = 0;
}

void TLZMA1SmallDecompressor::Restart() {
  PropertiesRead = false;
  InputExhausted = false;
  EndReached = false;
  DecoderState.avail_in = 0;
}

void TLZMA1SmallDecompressor::ReadProperties() {
  uint8_t properties[5];
  if (ReadCallback(properties, 5) != 5) RaiseDataError(1);

  // Both limits are tested before liblzma is asked for any memory.
  if (properties[0] >= 9 * 5 * 5) RaiseDataError(3);
  const uint32_t lc = properties[0] % 9;
  const uint32_t lp = properties[0] / 9 % 5;
  const uint32_t pb = properties[0] / 45;
  uint32_t dictionarySize = GetU32LE(properties + 1);
  if (dictionarySize == 0) dictionarySize = 1;
  if (dictionarySize > kLZMA1MaxDictionarySize) RaiseDataError(7);

  // liblzma keeps what it allocated for the previous stream and reuses it
  // when the sizes match, so only the budget changes here. Any memory it
  // frees for a different size is released before it allocates anew.
  WorkAreaBytes = uint32_t(LZMA1WorkAreaSize(lc, lp, dictionarySize));
  Allocator.SetBudget(uint64_t(WorkAreaBytes) + LibraryAllowance);

  lzma_options_lzma options{};
  options.dict_size = dictionarySize;
  options.lc = lc;
  options.lp = lp;
  options.pb = pb;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  // liblzma supports only lc + lp <= 4; for the rest of the valid
  // properties bytes its raw decoder answers LZMA_PROG_ERROR.
  const lzma_ret result = lzma_raw_decoder(&DecoderState, filters);
  if (result != LZMA_OK) RaiseDecoderResult(result);
  DecoderState.next_in = InputBuffer;
  DecoderState.avail_in = 0;
  PropertiesRead = true;
}

void TLZMA1SmallDecompressor::FillInput() {
  DecoderState.next_in = InputBuffer;
  DecoderState.avail_in = 0;
  if (InputExhausted) return;
  const int32_t n = ReadCallback(InputBuffer, kLZMA1InputBufferSize);
  if (n <= 0) {
    InputExhausted = true;
    return;
  }
  DecoderState.avail_in = size_t(n < kLZMA1InputBufferSize ? n : kLZMA1InputBufferSize);
}

void TLZMA1SmallDecompressor::Decompress(void* buffer, int32_t count) {
  if (count < 0) throw ECompressInternalError("lzmadecompsmall: negative count");
  if (!PropertiesRead) ReadProperties();
  if (count == 0) return;
  if (EndReached) RaiseDataError(6);

  DecoderState.next_out = static_cast<uint8_t*>(buffer);
  DecoderState.avail_out = size_t(count);
  for (;;) {
    if (DecoderState.avail_in == 0) FillInput();
    const lzma_ret result = lzma_code(&DecoderState, LZMA_RUN);
    switch (result) {
      case LZMA_OK:
        if (DecoderState.avail_out == 0) return;
        // liblzma returns short of the count only once it has used up its
        // input, so with the callback exhausted the data simply stops.
        if (DecoderState.avail_in == 0 && InputExhausted) RaiseDataError(5);
        break;
      case LZMA_STREAM_END:
        EndReached = true;
        if (DecoderState.avail_out != 0) RaiseDataError(6);
        return;
      case LZMA_DATA_ERROR:
      // Two calls in a row without progress: the input ran out.
      case LZMA_BUF_ERROR:
        RaiseDataError(5);
      default:
        RaiseDecoderResult(result);
    }
  }
}

std::unique_ptr<TCustomDecompressor> NewLZMA1SmallDecompressor(TReadCallback readCallback) {
  return std::make_unique<TLZMA1SmallDecompressor>(std::move(readCallback));
}

}  // namespace vell
