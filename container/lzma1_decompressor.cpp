#include "container/lzma1_decompressor.h"

#include <LzmaDec.h>

#include <cstring>
#include <string>

#include "base/bytes.h"
#include "base/exceptions.h"

namespace vell {

namespace {

[[noreturn]] void RaiseDataError(int number) {
  throw ECompressDataError("lzmadecompsmall: Compressed data is corrupted (" + std::to_string(number) + ")");
}

[[noreturn]] void RaiseDecoderResult(SRes result) {
  throw ECompressInternalError("lzmadecompsmall: LzmaDecode failed (" + std::to_string(int(result)) + ")");
}

// LzmaDec's probability array has 1984 base entries where the size formula
// counts 1846 (its state tables are padded to 16 states), and its
// dictionary is at least 4096 bytes whatever the stream declares. So a
// stream that declares less than 4096 bytes may reach back up to 4096
// bytes, as it could with liblzma, which rounds up the same way; no stream
// that either accepts is refused.
constexpr size_t kDecoderExtraProbabilityBytes = 2 * (1984 - 1846);
constexpr uint32_t kDecoderMinDictionary = 4096;

// How much output a last read hands over at a time: small enough to be
// still in the second-level cache, large enough that the decoder's calls
// cost nothing.
constexpr size_t kSettlePiece = 65536;

// Hands LzmaDec the start of the work area as its probability array, and
// records how much of it the array takes.
struct TWorkAreaProbs {
  ISzAlloc Callbacks;
  void* Block;
  size_t Size;
  size_t Taken;
};

void* TakeProbs(ISzAllocPtr callbacks, size_t size) {
  auto* self = reinterpret_cast<TWorkAreaProbs*>(const_cast<ISzAlloc*>(callbacks));
  if (size > self->Size) return nullptr;
  self->Taken = size;
  return self->Block;
}

void KeepProbs(ISzAllocPtr, void*) {}

CLzmaDec& Decoder(unsigned char* storage) { return *reinterpret_cast<CLzmaDec*>(storage); }

}  // namespace

uint64_t LZMA1WorkAreaSize(uint32_t lc, uint32_t lp, uint32_t dictionarySize) {
  return 2 * (1846 + (uint64_t(768) << (lc + lp))) + dictionarySize;
}

TLZMA1SmallDecompressor::TLZMA1SmallDecompressor(TReadCallback readCallback)
    : TCustomDecompressor(std::move(readCallback)) {
  static_assert(sizeof(CLzmaDec) <= sizeof(DecoderState) && alignof(CLzmaDec) <= 8);
  CLzmaDec& decoder = Decoder(DecoderState);
  LzmaDec_CONSTRUCT(&decoder);
}

void TLZMA1SmallDecompressor::Restart() {
  Failed = false;
  PropertiesRead = false;
  InputExhausted = false;
  EndReached = false;
  InputAvail = 0;
}

void TLZMA1SmallDecompressor::ReadProperties() {
  uint8_t properties[LZMA_PROPS_SIZE];
  if (ReadCallback(properties, LZMA_PROPS_SIZE) != LZMA_PROPS_SIZE) RaiseDataError(1);

  CLzmaDec& decoder = Decoder(DecoderState);
  LzmaDec_CONSTRUCT(&decoder);

  // Both limits are tested before any memory is taken.
  if (properties[0] >= 9 * 5 * 5) RaiseDataError(3);
  const uint32_t lc = properties[0] % 9;
  const uint32_t lp = properties[0] / 9 % 5;
  uint32_t dictionarySize = GetU32LE(properties + 1);
  if (dictionarySize == 0) dictionarySize = 1;
  if (dictionarySize > kLZMA1MaxDictionarySize) RaiseDataError(7);

  const uint32_t needed = uint32_t(LZMA1WorkAreaSize(lc, lp, dictionarySize));
  const size_t blockSize = needed + kDecoderExtraProbabilityBytes +
                           (dictionarySize < kDecoderMinDictionary ? kDecoderMinDictionary - dictionarySize : 0);
  if (blockSize != WorkArea.size()) {
    // The old block goes back before a new one is taken.
    WorkArea = TWorkArea();
    WorkAreaBytes = 0;
    WorkArea = TWorkArea(blockSize);
    if (!WorkArea) throw EOutOfMemory();
  }
  WorkAreaBytes = needed;

  // The probabilities at the start of the work area, the dictionary
  // directly after them, up to the end of the block.
  TWorkAreaProbs probs{{&TakeProbs, &KeepProbs}, WorkArea.data(), WorkArea.size(), 0};
  const SRes result = LzmaDec_AllocateProbs(&decoder, properties, LZMA_PROPS_SIZE, &probs.Callbacks);
  if (result != SZ_OK) RaiseDecoderResult(result);
  decoder.dic = WorkArea.data() + probs.Taken;
  decoder.dicBufSize = WorkArea.size() - probs.Taken;
  if (decoder.dicBufSize < decoder.prop.dicSize) RaiseDecoderResult(SZ_ERROR_MEM);
  // Not started: the first decode initialises the probabilities and reads
  // the five bytes that open the range coder.
  LzmaDec_Init(&decoder);
  InputAvail = 0;
  PropertiesRead = true;
}

void TLZMA1SmallDecompressor::FillInput() {
  InputNext = InputBuffer;
  InputAvail = 0;
  if (InputExhausted) return;
  const int32_t n = ReadCallback(InputBuffer, kLZMA1InputBufferSize);
  if (n <= 0) {
    InputExhausted = true;
    return;
  }
  InputAvail = size_t(n < kLZMA1InputBufferSize ? n : kLZMA1InputBufferSize);
}

void TLZMA1SmallDecompressor::Decompress(void* buffer, int32_t count) {
  if (count < 0) throw ECompressInternalError("lzmadecompsmall: negative count");
  DecompressInto(buffer, count, nullptr);
}

void TLZMA1SmallDecompressor::DecompressLast(void* buffer, uint32_t count, TSettledOutput& settled) {
  DecompressInto(buffer, count, &settled);
  // A straight decode leaves no history in the work area to go on from.
  Failed = true;
  settled.Settled(count);
}

void TLZMA1SmallDecompressor::DecompressInto(void* buffer, size_t count, TSettledOutput* settled) {
  // No call can go on from where a failed one left the decoder: a failed
  // first call, for one, leaves its position in the caller's buffer, past
  // the end of the dictionary, and failed properties leave the input in
  // the middle of the stream, where the next five bytes are no properties.
  if (Failed) RaiseDataError(5);
  try {
    if (!PropertiesRead) ReadProperties();
    if (count == 0) return;
    if (EndReached) RaiseDataError(6);
    auto* out = static_cast<uint8_t*>(buffer);
    const CLzmaDec& decoder = Decoder(DecoderState);
    if (decoder.processedPos == 0 && decoder.dicPos == 0) DecodeStraightInto(out, count, settled);
    else DecodeInto(out, count, settled);
  } catch (...) {
    // After an end marker there is simply nothing more.
    Failed = !EndReached;
    throw;
  }
}

void TLZMA1SmallDecompressor::DecodeInto(uint8_t* out, size_t count, TSettledOutput* settled) {
  CLzmaDec& decoder = Decoder(DecoderState);
  // Copied out piece by piece, so that the caller sees each one while it
  // is still in cache.
  const size_t piece = settled ? kSettlePiece : count;
  for (size_t done = 0; done < count;) {
    // The dictionary is circular: decode up to its end at most, then
    // start again at its beginning.
    if (decoder.dicPos == decoder.dicBufSize) decoder.dicPos = 0;
    const size_t start = decoder.dicPos;
    size_t wanted = count - done < piece ? count - done : piece;
    if (wanted > decoder.dicBufSize - start) wanted = decoder.dicBufSize - start;
    const size_t produced = DecodeUpTo(start + wanted);
    std::memcpy(out + done, decoder.dic + start, produced);
    done += produced;
    if (settled) settled->Settled(uint32_t(done));
  }
}

// The first call of a stream has no history to keep in front of its
// output, so the caller's buffer can serve as the dictionary itself: the
// output is written once, where it belongs, instead of being decoded into
// the work area and copied. The distance checks do not depend on the
// buffer (the decoder tests them against the bytes decoded so far and the
// declared dictionary size). Afterwards the dictionary's worth of history
// moves into the work area, where later calls continue; a last read needs
// none, and leaves the work area's dictionary pages untouched.
void TLZMA1SmallDecompressor::DecodeStraightInto(uint8_t* out, size_t count, TSettledOutput* settled) {
  CLzmaDec& decoder = Decoder(DecoderState);
  uint8_t* const dictionary = decoder.dic;
  const size_t dictionarySize = decoder.dicBufSize;
  // A failure leaves the decoder on the caller's buffer: no later call
  // decodes until Restart, whose new properties put it back on the work
  // area.
  decoder.dic = out;
  decoder.dicBufSize = count;
  // No match reaches further back than the declared dictionary (at least
  // 4096 bytes in the decoder's own terms).
  const size_t reach = decoder.prop.dicSize;
  const size_t piece = settled ? kSettlePiece : count;
  for (size_t done = 0; done < count;) {
    done += DecodeUpTo(count - done < piece ? count : done + piece);
    if (settled && done > reach) settled->Settled(uint32_t(done - reach));
  }
  if (settled) return;
  const size_t kept = count < dictionarySize ? count : dictionarySize;
  std::memcpy(dictionary, out + count - kept, kept);
  decoder.dic = dictionary;
  decoder.dicBufSize = dictionarySize;
  decoder.dicPos = kept;
}

// Decodes into the dictionary from dicPos up to `limit`, pulling input as
// needed; raises for data that ends or is corrupt, and for an end marker
// before the limit. Returns how many bytes came out.
size_t TLZMA1SmallDecompressor::DecodeUpTo(size_t limit) {
  CLzmaDec& decoder = Decoder(DecoderState);
  const size_t start = decoder.dicPos;
  for (;;) {
    if (InputAvail == 0) FillInput();
    SizeT consumed = InputAvail;
    ELzmaStatus status;
    const SRes result = LzmaDec_DecodeToDic(&decoder, limit, InputNext, &consumed, LZMA_FINISH_ANY, &status);
    InputNext += consumed;
    InputAvail -= consumed;
    if (result == SZ_ERROR_DATA) RaiseDataError(5);
    if (result != SZ_OK) RaiseDecoderResult(result);
    if (decoder.dicPos == limit) return limit - start;
    if (status == LZMA_STATUS_FINISHED_WITH_MARK) {
      EndReached = true;
      RaiseDataError(6);
    }
    // The decoder took all the input there is and still wants more.
    if (status == LZMA_STATUS_NEEDS_MORE_INPUT && InputAvail == 0 && InputExhausted) RaiseDataError(5);
  }
}

std::unique_ptr<TCustomDecompressor> NewLZMA1SmallDecompressor(TReadCallback readCallback) {
  return std::make_unique<TLZMA1SmallDecompressor>(std::move(readCallback));
}

}  // namespace vell
