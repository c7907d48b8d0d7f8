// Reading about 1 MiB of content through the block reader: LZMA1 in one
// call, LZMA1 in record-sized pieces as the setup header is read, and a
// stored block (CRC checks and copies only).
#include <benchmark/benchmark.h>

#include <string>

#include "container/block_reader.h"
#include "container/memory_file.h"
#include "toolkit/writers/block_writer.h"

namespace {

constexpr uint32_t kContentSize = 1u << 20;

// Compresses to about a third, like an executable.
const std::string& Content() {
  static const std::string content = [] {
    std::string s;
    uint32_t seed = 1;
    while (s.size() < kContentSize) {
      seed = seed * 1103515245 + 12345;
      s += "field" + std::to_string(seed >> 22);
      s.push_back(char(seed >> 8));
      s.push_back(char(seed >> 13));
    }
    s.resize(kContentSize);
    return s;
  }();
  return content;
}

void ReadBlock(benchmark::State& state, const std::string& block, uint32_t piece) {
  vell::TMemoryFile file(block);
  std::string out(kContentSize, '\0');
  for (auto _ : state) {
    file.SeekTo(0);
    vell::TCompressedBlockReader reader(file, vell::TLZMA1SmallDecompressorClass);
    for (uint32_t pos = 0; pos < kContentSize; pos += piece) reader.Read(&out[pos], piece);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != Content()) state.SkipWithError("content differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * kContentSize);
  state.counters["block_bytes"] = double(block.size());
}

void BM_CompressedWhole(benchmark::State& state) {
  static const std::string block = vell::MakeCompressedBlock(Content());
  ReadBlock(state, block, kContentSize);
}
BENCHMARK(BM_CompressedWhole)->Unit(benchmark::kMillisecond);

void BM_CompressedInRecords(benchmark::State& state) {
  static const std::string block = vell::MakeCompressedBlock(Content());
  ReadBlock(state, block, 64);
}
BENCHMARK(BM_CompressedInRecords)->Unit(benchmark::kMillisecond);

void BM_Stored(benchmark::State& state) {
  static const std::string block = vell::MakeStoredBlock(Content());
  ReadBlock(state, block, kContentSize);
}
BENCHMARK(BM_Stored)->Unit(benchmark::kMillisecond);

}  // namespace
