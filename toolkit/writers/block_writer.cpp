#include "toolkit/writers/block_writer.h"

#include <lzma.h>

#include <stdexcept>

#include "base/bytes.h"
#include "container/block_reader.h"
#include "container/crc32.h"

namespace vell {

std::string EncodeLZMA1Stream(std::string_view content, const TLzmaEncoderOptions& options) {
  if (options.Encoder) return options.Encoder(content, options);
  lzma_options_lzma lzma;
  if (lzma_lzma_preset(&lzma, options.Preset)) throw std::runtime_error("bad LZMA preset");
  lzma.dict_size = options.DictionarySize;
  lzma.lc = options.Lc;
  lzma.lp = options.Lp;
  lzma.pb = options.Pb;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};

  std::string out(5, '\0');
  uint32_t propsSize = 0;
  if (lzma_properties_size(&propsSize, filters) != LZMA_OK || propsSize != 5 ||
      lzma_properties_encode(filters, reinterpret_cast<uint8_t*>(&out[0])) != LZMA_OK)
    throw std::runtime_error("cannot encode LZMA1 properties");

  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
    throw std::runtime_error("cannot start the LZMA1 encoder");
  stream.next_in = reinterpret_cast<const uint8_t*>(content.data());
  stream.avail_in = content.size();
  lzma_ret ret = LZMA_OK;
  uint8_t buffer[65536];
  do {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    ret = lzma_code(&stream, LZMA_FINISH);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - stream.avail_out);
  } while (ret == LZMA_OK);
  lzma_end(&stream);
  if (ret != LZMA_STREAM_END) throw std::runtime_error("LZMA1 encoding failed");
  return out;
}

std::string WrapBlock(std::string_view payload, bool compressed) {
  const size_t chunks = (payload.size() + kBlockChunkSize - 1) / kBlockChunkSize;
  const uint64_t storedSize = payload.size() + 4 * uint64_t(chunks);
  if (storedSize > 0x7FFFFFFF) throw std::length_error("block too large");

  std::string header;
  AppendU32LE(header, uint32_t(storedSize));
  header.push_back(compressed ? 1 : 0);

  std::string block;
  block.reserve(kBlockHeaderSize + storedSize);
  AppendU32LE(block, Crc32Of(header.data(), header.size()));
  block += header;
  for (size_t pos = 0; pos < payload.size(); pos += kBlockChunkSize) {
    const std::string_view chunk = payload.substr(pos, kBlockChunkSize);
    AppendU32LE(block, Crc32Of(chunk.data(), chunk.size()));
    block.append(chunk.data(), chunk.size());
  }
  return block;
}

std::string MakeCompressedBlock(std::string_view content, const TLzmaEncoderOptions& options) {
  return WrapBlock(EncodeLZMA1Stream(content, options), true);
}

std::string MakeStoredBlock(std::string_view content) { return WrapBlock(content, false); }

}  // namespace vell
