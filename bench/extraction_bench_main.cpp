// Decoding speed of the setup engine's extraction, against liblzma's raw
// LZMA1 decoder on the very same stream: one process, the variants taking
// turns in every round, medians reported. The content is real x86 code:
// the 32-bit DLLs of the Wine installation, concatenated in name order.
//
//   extraction_bench [DIRECTORY [MEBIBYTES [ROUNDS]]]   ("" for the default directory)
#include <LzmaDec.h>
#include <lzma.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "container/block_reader.h"
#include "container/call_addresses.h"
#include "container/crc32.h"
#include "container/engine_extraction.h"
#include "container/lzma1_decompressor.h"
#include "container/memory_file.h"
#include "toolkit/writers/block_writer.h"

namespace {

#ifdef _WIN32
// Wine shows the host's root as drive Z:.
constexpr const char* kDefaultDir = "Z:\\usr\\lib\\i386-linux-gnu\\wine\\i386-windows";
#else
constexpr const char* kDefaultDir = "/usr/lib/i386-linux-gnu/wine/i386-windows";
#endif

// Joins the .dll files directly in `dir`, not in its subdirectories, whole file after whole file
// until `size` bytes are held, then cuts the last one short. Sorting by path gives the same bytes
// on every run, since directory order is unspecified. A directory that cannot be opened throws,
// and too few bytes in all end the process with status 1.
std::string ReadCode(const std::string& dir, size_t size) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == ".dll") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::string content;
  for (const auto& file : files) {
    // Checked before each file, so no file is read once enough bytes are held.
    if (content.size() >= size) break;
    std::ifstream in(file, std::ios::binary);
    content.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (content.size() < size) {
    std::fprintf(stderr, "extraction_bench: only %zu bytes of DLLs in %s\n", content.size(), dir.c_str());
    std::exit(1);
  }
  content.resize(size);
  return content;
}

// LzmaDec takes its probabilities, and in the window variant its dictionary, from this heap; the
// allocator argument goes unused.
void* BenchAlloc(ISzAllocPtr, size_t size) { return std::malloc(size); }
void BenchFree(ISzAllocPtr, void* block) { std::free(block); }
const ISzAlloc kHeap = {&BenchAlloc, &BenchFree};

// One thing timed: Run does the work and checks its result, and Seconds gets one wall-clock time
// per round.
struct TVariant {
  const char* Name;
  std::function<void()> Run;
  std::vector<double> Seconds;
};

// Takes `v` by value so the caller's order stays. For an even count it gives the upper middle
// value: {4, 1, 3, 2} sorts to {1, 2, 3, 4}, and index 2 gives 3.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Stops at the first wrong result, so no speed is ever printed for bytes that were not right.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "extraction_bench: %s gave wrong bytes\n", what);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // An empty first argument keeps the default directory, so MEBIBYTES can still be given.
  const std::string dir = argc > 1 && *argv[1] ? argv[1] : kDefaultDir;
  // A count of mebibytes: the default 8 gives 8 << 20 = 8388608 bytes.
  const size_t size = size_t(argc > 2 ? std::atoi(argv[2]) : 8) << 20;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 9;

  // The engine as the builder stores it: call addresses made absolute,
  // compressed with the builder's defaults, in one block.
  const std::string engine = ReadCode(dir, size);
  // `engine` stays as read: the CRC-32 and the pipeline's result are compared with it, and every
  // other variant's output with `stored`.
  std::string stored = engine;
  vell::ConvertCallAddresses(reinterpret_cast<uint8_t*>(&stored[0]), int32_t(stored.size()), true, 0);
  const std::string stream = vell::EncodeLZMA1Stream(stored);
  const std::string block = vell::WrapBlock(stream, true);
  // DecodeEngine is given the size and CRC-32 here; the rest of the table stays zero.
  vell::TLoaderOffsetTable table{};
  table.EngineSize = uint32_t(size);
  table.EngineCRC32 = vell::Crc32Of(engine.data(), engine.size());
  // The raw decoders take the stream without its leading properties. LzmaDec reads those from the
  // stream's start, and liblzma is given its settings by hand.
  const auto* raw = reinterpret_cast<const uint8_t*>(stream.data()) + LZMA_PROPS_SIZE;
  const size_t rawSize = stream.size() - LZMA_PROPS_SIZE;
  // The first three variants write their whole output into this one buffer, so each round
  // overwrites the previous round's bytes.
  std::string out(size, '\0');
  auto* outBytes = reinterpret_cast<uint8_t*>(&out[0]);

  std::vector<TVariant> variants;
  // A raw decoder reads no properties header, so these settings must be those the stream was
  // encoded with.
  variants.push_back({"liblzma raw decoder", [&] {
                        lzma_options_lzma options{};
                        options.dict_size = 1u << 21;
                        options.lc = 3;
                        options.lp = 0;
                        options.pb = 2;
                        const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
                        lzma_stream decoder = LZMA_STREAM_INIT;
                        bool ok = lzma_raw_decoder(&decoder, filters) == LZMA_OK;
                        decoder.next_in = raw;
                        decoder.avail_in = rawSize;
                        decoder.next_out = outBytes;
                        decoder.avail_out = size;
                        // One call with all input and all output. LZMA_OK is accepted as well as
                        // LZMA_STREAM_END, since decoding can stop because the output is full
                        // rather than at an end mark.
                        const lzma_ret result = lzma_code(&decoder, LZMA_RUN);
                        ok = ok && (result == LZMA_OK || result == LZMA_STREAM_END);
                        // The decoder is set up and freed in every run, so that cost is part of
                        // each time.
                        lzma_end(&decoder);
                        Check(ok && out == stored, "liblzma");
                      }});
  variants.push_back({"LzmaDec raw decoder", [&] {
                        SizeT outLen = size, inLen = rawSize;
                        ELzmaStatus status;
                        // LZMA_FINISH_ANY lets decoding stop once the output is full. The status
                        // is not looked at; the bytes alone decide.
                        LzmaDecode(outBytes, &outLen, raw, &inLen, reinterpret_cast<const Byte*>(stream.data()),
                                   LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &kHeap);
                        Check(out == stored, "LzmaDec");
                      }});
  variants.push_back({"block reader", [&] {
                        vell::TMemoryFile file(block);
                        vell::TCompressedBlockReader reader(file, vell::TLZMA1SmallDecompressorClass);
                        // One Read of the whole content, so the time covers the block reader's
                        // chunk handling on top of the decoding.
                        reader.Read(outBytes, uint32_t(size));
                        Check(out == stored, "the block reader");
                      }});
  variants.push_back({"whole pipeline", [&] {
                        vell::TMemoryFile file(block);
                        const auto decoded = vell::DecodeEngine(file, table);
                        // The pipeline returns the engine as it was before its call addresses were
                        // made absolute, so it is compared with `engine`, not `stored`.
                        Check(std::memcmp(decoded.data(), engine.data(), size) == 0, "the pipeline");
                      }});

  // Where the pipeline's time goes beyond decoding, for the record: each
  // part alone.
  variants.push_back({"  LzmaDec, fresh buffer", [&] {
                        // The raw decoder's output pages are warm from the
                        // previous round; the engine's never are.
                        std::string fresh(size, '\0');
                        SizeT outLen = size, inLen = rawSize;
                        ELzmaStatus status;
                        LzmaDecode(reinterpret_cast<Byte*>(&fresh[0]), &outLen, raw, &inLen,
                                   reinterpret_cast<const Byte*>(stream.data()), LZMA_PROPS_SIZE, LZMA_FINISH_ANY,
                                   &status, &kHeap);
                        // Every variant compares `out` with `stored`, so each carries the same
                        // comparison cost that the "check" variant measures and that is taken off
                        // later.
                        Check(out == stored && fresh.size() == size, "");
                      }});
  variants.push_back({"  LzmaDec via window", [&] {
                        // Decoded into a 2 MiB window and copied out per
                        // 64 KiB, as a decoder that keeps its own dictionary.
                        CLzmaDec decoder;
                        LzmaDec_Construct(&decoder);
                        LzmaDec_Allocate(&decoder, reinterpret_cast<const Byte*>(stream.data()), LZMA_PROPS_SIZE,
                                         &kHeap);
                        LzmaDec_Init(&decoder);
                        const Byte* in = raw;
                        size_t inLeft = rawSize, done = 0;
                        while (done < size) {
                          // The window is circular: once full, decoding starts again at its
                          // beginning and overwrites bytes already copied out.
                          if (decoder.dicPos == decoder.dicBufSize) decoder.dicPos = 0;
                          const size_t start = decoder.dicPos;
                          // With a 2 MiB window and 8 MiB of output, 32 pieces of 64 KiB fill the
                          // window before it wraps; a final piece may be shorter.
                          const size_t piece = std::min({size_t(65536), size - done, decoder.dicBufSize - start});
                          SizeT inLen = inLeft;
                          ELzmaStatus status;
                          // The decoder may stop before start + piece, so only dicPos - start
                          // bytes count as done.
                          LzmaDec_DecodeToDic(&decoder, start + piece, in, &inLen, LZMA_FINISH_ANY, &status);
                          in += inLen;
                          inLeft -= inLen;
                          std::memcpy(outBytes + done, decoder.dic + start, decoder.dicPos - start);
                          done += decoder.dicPos - start;
                        }
                        LzmaDec_Free(&decoder, &kHeap);
                        Check(out == stored, "");
                      }});
  variants.push_back({"  fresh buffer alone", [&] {
                        // The zeroing of a new buffer alone, which the fresh-buffer decoding also
                        // pays.
                        std::string fresh(size, '\0');
                        Check(out == stored && fresh.size() == size, "");
                      }});
  variants.push_back({"  chunk CRCs alone", [&] {
                        uint32_t sum = 0;
                        // Each chunk after the header is a 4-byte CRC and then up to
                        // kBlockChunkSize bytes; the last chunk's length is whatever remains. The
                        // XOR of the CRCs goes into the check, so the CRCs cannot be left out of
                        // the work.
                        for (size_t at = vell::kBlockHeaderSize; at < block.size(); at += 4 + vell::kBlockChunkSize)
                          sum ^= vell::Crc32Of(block.data() + at + 4,
                                               std::min<size_t>(vell::kBlockChunkSize, block.size() - at - 4));
                        Check(out == stored && sum != 1, "");
                      }});

  // The two passes over the whole engine, for the record (not decoding).
  std::string passes = stored;
  auto* passBytes = reinterpret_cast<uint8_t*>(&passes[0]);
  bool toAbsolute = false;
  variants.push_back({"  call addresses alone", [&] {
                        vell::ConvertCallAddresses(passBytes, int32_t(size), toAbsolute, 0);
                        // The direction alternates on every run, so the bytes go back and forth
                        // instead of being converted the same way twice.
                        toAbsolute = !toAbsolute;
                        Check(out == stored, "");
                      }});
  variants.push_back({"  CRC-32 alone", [&] {
                        Check(vell::Crc32Of(engine.data(), size) == table.EngineCRC32 && out == stored, "");
                      }});

  // Must stay last: it is popped from the list below, and its median is subtracted from every
  // other variant's.
  variants.push_back({"check", [&] { Check(out == stored, ""); }});

  std::printf("%zu bytes of x86 code from %s, stream %zu bytes, %d rounds\n", size, dir.c_str(),
              stream.size(), rounds);
  // Within each round the variants take turns, so a slower or faster spell of the machine falls on
  // all of them.
  for (int round = 0; round < rounds; ++round) {
    for (auto& v : variants) {
      const auto start = std::chrono::steady_clock::now();
      v.Run();
      v.Seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
  // Each run ends with a check of its result, which is not part of the
  // work measured: the median of the check alone is taken off every run.
  const double compareSeconds = Median(variants.back().Seconds);
  variants.pop_back();
  // liblzma, the first variant, is the base: its ratio prints as 1.00x. A variant at 0.02 s
  // against a base of 0.04 s prints 2.00x.
  const double base = Median(variants[0].Seconds) - compareSeconds;
  for (const auto& v : variants) {
    const double seconds = Median(v.Seconds) - compareSeconds;
    // Decimal megabytes: 8388608 bytes in 0.05 s print as 167.8 MB/s.
    std::printf("%-22s %8.1f MB/s  %.2fx\n", v.Name, double(size) / seconds / 1e6, base / seconds);
  }
  return 0;
}
