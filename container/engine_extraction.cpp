#include "container/engine_extraction.h"

#include "container/block_reader.h"
#include "container/call_addresses.h"
#include "container/crc32.h"

namespace vell {

namespace {

// Restores the call addresses of each settled piece and adds it to the
// CRC-32 while the piece is still in cache, instead of two more passes
// over the whole engine. The CRC takes only the bytes that no later call
// can change, so it lags up to 4 bytes behind the restored ones.
class TEngineRestorer final : public TSettledOutput {
 public:
  TEngineRestorer(uint8_t* engine, uint32_t size) : Engine(engine), Calls(engine, int32_t(size), false, 0) {}

  void Settled(uint32_t end) override {
    const auto final = uint32_t(Calls.Advance(int32_t(end)));
    Crc = Crc32Update(Crc, Engine + Checked, final - Checked);
    Checked = final;
  }

  // The CRC-32 of the whole restored engine, once every byte is settled.
  uint32_t Crc32() const { return Crc ^ 0xFFFFFFFFu; }

 private:
  uint8_t* Engine;
  TCallAddressStream Calls;
  uint32_t Checked = 0;
  uint32_t Crc = 0xFFFFFFFFu;
};

}  // namespace

TWorkArea DecodeEngine(TCustomFile& sourceFile, const TLoaderOffsetTable& table) {
  const uint32_t size = table.EngineSize;
  // The address conversion counts in signed 32 bits, and no 32-bit process
  // could hold a larger engine anyway.
  if (size > uint32_t(INT32_MAX)) throw EOutOfMemory();
  // Straight from the system and not cleared first: its pages are touched
  // once, by the decoder, and every byte is decoded or the extraction
  // fails.
  TWorkArea engine(size == 0 ? 1 : size);
  if (!engine) throw EOutOfMemory();
  TEngineRestorer restorer(engine.data(), size);
  try {
    TCompressedBlockReader reader(sourceFile, TLZMA1SmallDecompressorClass);
    reader.ReadLast(engine.data(), size, restorer);
  } catch (const ECompressDataError&) {
    RaiseDataCorrupt();
  }
  if (restorer.Crc32() != table.EngineCRC32) RaiseDataCorrupt();
  return engine;
}

}  // namespace vell
