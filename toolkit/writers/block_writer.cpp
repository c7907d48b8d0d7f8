/*
 * Produces the loader's compressed blocks in two stages that can be chained through callbacks.
 * TLzma1Encoder turns content fed in any number of pieces into an LZMA1 stream, writing the 5
 * properties bytes first and then whatever liblzma produces, or, with the options' own Encoder,
 * gathering everything and encoding it in Finish. TBlockSinkWriter puts a 9-byte zero placeholder
 * into a sink, stores the payload in 4096-byte chunks each preceded by its CRC-32, and overwrites
 * the placeholder in Finish once the stored size is known. Each class expects its Feed or Add
 * calls to be followed by exactly one Finish.
 */
#include "toolkit/writers/block_writer.h"

#include <lzma.h>

#include <algorithm>
#include <stdexcept>

#include "base/bytes.h"
#include "container/block_reader.h"
#include "container/crc32.h"

namespace vell {

// The lzma_stream is wrapped so that lzma_end runs whenever Stream is destroyed, including when
// the constructor throws after creating it.
struct TLzma1Encoder::TStream {
  lzma_stream S = LZMA_STREAM_INIT;
  ~TStream() { lzma_end(&S); }
};

TLzma1Encoder::TLzma1Encoder(const TLzmaEncoderOptions& options, TOutput output)
    : Options(options), Output(std::move(output)) {
  // With a custom encoder no liblzma state is created and Stream stays null; Feed and Finish check
  // Options.Encoder before touching it.
  if (Options.Encoder) return;
  lzma_options_lzma lzma;
  // lzma_lzma_preset returns true for a level it does not know.
  if (lzma_lzma_preset(&lzma, Options.Preset)) throw std::runtime_error("bad LZMA preset");
  lzma.dict_size = Options.DictionarySize;
  lzma.lc = Options.Lc;
  lzma.lp = Options.Lp;
  lzma.pb = Options.Pb;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};

  // LZMA1 properties are one byte packing lc, lp and pb plus a 4-byte dictionary size, so any
  // other size is refused.
  uint8_t properties[5];
  uint32_t propsSize = 0;
  if (lzma_properties_size(&propsSize, filters) != LZMA_OK || propsSize != sizeof properties ||
      lzma_properties_encode(filters, properties) != LZMA_OK)
    throw std::runtime_error("cannot encode LZMA1 properties");
  Stream = std::make_unique<TStream>();
  if (lzma_raw_encoder(&Stream->S, filters) != LZMA_OK) throw std::runtime_error("cannot start the LZMA1 encoder");
  // The raw encoder writes no properties of its own, so they are emitted ahead of every compressed
  // byte.
  Output(reinterpret_cast<const char*>(properties), sizeof properties);
}

TLzma1Encoder::~TLzma1Encoder() = default;

void TLzma1Encoder::Feed(const char* data, size_t size) {
  if (Options.Encoder) {
    Gathered.append(data, size);
    return;
  }
  if (size == 0) return;
  Stream->S.next_in = reinterpret_cast<const uint8_t*>(data);
  Stream->S.avail_in = size;
  Run(LZMA_RUN);
}

void TLzma1Encoder::Finish() {
  if (Options.Encoder) {
    const std::string stream = Options.Encoder(Gathered, Options);
    Output(stream.data(), stream.size());
    return;
  }
  Stream->S.next_in = nullptr;
  Stream->S.avail_in = 0;
  Run(LZMA_FINISH);
}

void TLzma1Encoder::Run(int action) {
  // One 64 KiB buffer is reused on every pass, and each pass hands on only the bytes produced,
  // which may be none.
  uint8_t buffer[65536];
  for (;;) {
    Stream->S.next_out = buffer;
    Stream->S.avail_out = sizeof buffer;
    const lzma_ret ret = lzma_code(&Stream->S, lzma_action(action));
    // Output is passed on before ret is checked, so the bytes of the final LZMA_STREAM_END pass
    // are not lost.
    Output(reinterpret_cast<const char*>(buffer), sizeof buffer - Stream->S.avail_out);
    if (ret == LZMA_STREAM_END) return;
    if (ret != LZMA_OK) throw std::runtime_error("LZMA1 encoding failed");
    // LZMA_RUN has taken every input byte once output space is left over.
    if (action == LZMA_RUN && Stream->S.avail_in == 0 && Stream->S.avail_out != 0) return;
  }
}

TBlockSinkWriter::TBlockSinkWriter(TByteSink& sink, bool compressed)
    : Sink(sink), Compressed(compressed), HeaderOffset(sink.Size()) {
  const char placeholder[kBlockHeaderSize] = {};
  Sink.Append(placeholder, sizeof placeholder);
  Chunk.reserve(kBlockChunkSize);
}

void TBlockSinkWriter::Add(const char* payload, size_t size) {
  while (size > 0) {
    // A piece fills the current chunk at most; with 4000 bytes held and 500 added, 96 complete the
    // chunk and the other 404 start a new one, which counts its 4 CRC bytes again.
    const size_t n = std::min<size_t>(size, kBlockChunkSize - Chunk.size());
    // A chunk is counted with its CRC from its first byte on.
    if (Chunk.empty()) StoredSize += 4;
    StoredSize += n;
    // The limit is checked before anything is appended.
    if (StoredSize > 0x7FFFFFFF) throw std::length_error("block too large");
    Chunk.append(payload, n);
    payload += n;
    size -= n;
    if (Chunk.size() == kBlockChunkSize) WriteChunk();
  }
}

void TBlockSinkWriter::WriteChunk() {
  char crc[4];
  PutU32LE(crc, Crc32Of(Chunk.data(), Chunk.size()));
  Sink.Append(crc, sizeof crc);
  Sink.Append(Chunk);
  Chunk.clear();
}

uint64_t TBlockSinkWriter::Finish() {
  // Only the last chunk may be shorter than 4096 bytes.
  if (!Chunk.empty()) WriteChunk();
  std::string header;
  // For a 5000-byte payload there are two chunks, so StoredSize is 5008 and Finish returns 9 +
  // 5008 = 5017; the header is the CRC of the 5 bytes holding size and flag, then those 5 bytes.
  AppendU32LE(header, uint32_t(StoredSize));
  header.push_back(Compressed ? 1 : 0);
  std::string block;
  AppendU32LE(block, Crc32Of(header.data(), header.size()));
  block += header;
  Sink.Overwrite(HeaderOffset, block.data(), block.size());
  return kBlockHeaderSize + StoredSize;
}

std::string EncodeLZMA1Stream(std::string_view content, const TLzmaEncoderOptions& options) {
  std::string out;
  TLzma1Encoder encoder(options, [&](const char* data, size_t size) { out.append(data, size); });
  encoder.Feed(content.data(), content.size());
  encoder.Finish();
  return out;
}

std::string WrapBlock(std::string_view payload, bool compressed) {
  // Refused before anything is allocated.
  const uint64_t chunks = (payload.size() + kBlockChunkSize - 1) / kBlockChunkSize;
  if (payload.size() + 4 * chunks > 0x7FFFFFFF) throw std::length_error("block too large");
  std::string block;
  block.reserve(kBlockHeaderSize + payload.size() + 4 * chunks);
  TStringSink sink(block);
  TBlockSinkWriter writer(sink, compressed);
  writer.Add(payload.data(), payload.size());
  writer.Finish();
  return block;
}

std::string MakeCompressedBlock(std::string_view content, const TLzmaEncoderOptions& options) {
  return WrapBlock(EncodeLZMA1Stream(content, options), true);
}

std::string MakeStoredBlock(std::string_view content) { return WrapBlock(content, false); }

}  // namespace vell
