// The two single passes over the whole extracted engine: restoring its call
// addresses and its CRC-32. Both run once per setup over the engine's size
// (704512 bytes in a typical setup); this measures them on that size.
#include <benchmark/benchmark.h>

#include <string>

#include "container/call_addresses.h"
#include "container/crc32.h"

namespace {

constexpr int32_t kEngineSize = 704512;

// Code-like bytes: plenty of E8/E9 opcodes with near operands.
std::string EngineLike() {
  std::string s(kEngineSize, '\0');
  uint32_t seed = 7;
  for (auto& c : s) {
    seed = seed * 1103515245 + 12345;
    const uint32_t r = seed >> 16;
    c = char(r % 16 == 0 ? 0xE8 : r % 16 == 1 ? 0xE9 : r % 5 == 0 ? 0x00 : r >> 3);
  }
  return s;
}

void BM_ConvertCallAddressesToRelative(benchmark::State& state) {
  std::string engine = EngineLike();
  auto* bytes = reinterpret_cast<uint8_t*>(&engine[0]);
  for (auto _ : state) {
    vell::ConvertCallAddresses(bytes, kEngineSize, false, 0);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * kEngineSize);
}
BENCHMARK(BM_ConvertCallAddressesToRelative);

void BM_Crc32OfEngine(benchmark::State& state) {
  const std::string engine = EngineLike();
  for (auto _ : state) benchmark::DoNotOptimize(vell::Crc32Of(engine.data(), engine.size()));
  state.SetBytesProcessed(state.iterations() * kEngineSize);
}
BENCHMARK(BM_Crc32OfEngine);

}  // namespace
