#include "container/lzma1_decompressor.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "container/block_reader.h"
#include "container/memory_file.h"
#include "tests/support/block_fixtures.h"
#include "tests/support/literal_lzma1_encoder.h"
#include "tests/support/test_bytes.h"

namespace vell {
namespace {

using testdata::Pattern;

// Text-like content that compresses well but has matches at all distances.
std::string Text(size_t size, uint32_t seed = 1) {
  std::string s;
  for (uint32_t i = 0; s.size() < size; ++i) {
    seed = seed * 1103515245 + 12345;
    s += "word" + std::to_string(seed >> 26) + (i % 7 ? " " : ".\n");
  }
  s.resize(size);
  return s;
}

std::string CorruptMessage(int number) {
  return "lzmadecompsmall: Compressed data is corrupted (" + std::to_string(number) + ")";
}

std::string Outcome(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return "ok";
}

// The read callback over bytes in memory; records each request's count.
// Switching `Data` and `Pos` between streams stands in for a new block.
struct TSource {
  std::string Data;
  size_t Pos = 0;
  std::vector<int32_t> Requests;

  TReadCallback Callback() {
    return [this](void* buffer, int32_t count) {
      Requests.push_back(count);
      const size_t n = std::min(size_t(count), Data.size() - Pos);
      std::memcpy(buffer, Data.data() + Pos, n);
      Pos += n;
      return int32_t(n);
    };
  }
};

// liblzma's raw decoder over a stream of the block form, for lc + lp <= 4.
std::string DecodeWithLiblzma(const std::string& stream, size_t size) {
  lzma_options_lzma options{};
  options.lc = uint8_t(stream[0]) % 9;
  options.lp = uint8_t(stream[0]) / 9 % 5;
  options.pb = uint8_t(stream[0]) / 45;
  options.dict_size = std::max(GetU32LE(&stream[1]), uint32_t(LZMA_DICT_SIZE_MIN));
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream decoder = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&decoder, filters) != LZMA_OK) return "liblzma refused the properties";
  std::string out(size, '\0');
  decoder.next_in = reinterpret_cast<const uint8_t*>(stream.data()) + 5;
  decoder.avail_in = stream.size() - 5;
  decoder.next_out = reinterpret_cast<uint8_t*>(&out[0]);
  decoder.avail_out = size;
  const lzma_ret result = lzma_code(&decoder, LZMA_RUN);
  lzma_end(&decoder);
  if (result != LZMA_OK && result != LZMA_STREAM_END) return "liblzma failed";
  out.resize(size - decoder.avail_out);
  return out;
}

std::string WithProperties(std::string stream, uint8_t properties, uint32_t dictionarySize) {
  stream[0] = char(properties);
  PutU32LE(&stream[1], dictionarySize);
  return stream;
}

TEST(LZMA1SmallDecompressor, PropertiesLimitsAndWorkArea) {
  const std::string content = Text(3000);
  const std::string stream = testdata::Lzma1Stream(content);
  ASSERT_EQ(uint8_t(stream[0]), 0x5D);
  ASSERT_EQ(GetU32LE(&stream[1]), 2097152u);
  const uint32_t probabilities0x5D = 2 * (1846 + 768 * 8);
  struct Case {
    uint8_t properties;
    uint32_t dictionarySize;
    std::string outcome;
    uint32_t workAreaSize;
  } cases[] = {
      {0x5D, 2097152, "ok", 2113132},
      {0x5D, 0, "ok", probabilities0x5D + 1},
      {0x5D, 67108864, "ok", probabilities0x5D + 67108864},
      {0x5D, 67108865, CorruptMessage(7), 0},
      {0x5D, 0xFFFFFFFF, CorruptMessage(7), 0},
      {225, 2097152, CorruptMessage(3), 0},
      {255, 67108865, CorruptMessage(3), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.properties));
    SCOPED_TRACE(c.dictionarySize);
    TSource source{WithProperties(stream, c.properties, c.dictionarySize)};
    TLZMA1SmallDecompressor decompressor(source.Callback());
    std::string out(content.size(), '?');
    EXPECT_EQ(Outcome([&] { decompressor.Decompress(&out[0], int32_t(out.size())); }), c.outcome);
    EXPECT_EQ(decompressor.WorkAreaSize(), c.workAreaSize);
    if (c.outcome == "ok") {
      EXPECT_TRUE(out == content);
      // One block: the formula's size and at most the decoder's own
      // 276 bytes of extra probabilities and 4096-byte least dictionary.
      EXPECT_GE(decompressor.WorkAreaBlockSize(), c.workAreaSize);
      EXPECT_LE(decompressor.WorkAreaBlockSize(), c.workAreaSize + 276 + 4095);
    } else {
      EXPECT_EQ(decompressor.WorkAreaBlockSize(), 0u) << "memory taken before the limits";
    }
  }
}

// Every lc 0-8 / lp 0-4 / pb 0-4 is valid LZMA1, also where liblzma stops
// (lc + lp > 4). The literal-only encoder makes such streams; where liblzma
// can decode them, it agrees with the encoder.
TEST(LZMA1SmallDecompressor, DecodesTheWholePropertiesRange) {
  const std::string content = Text(20000, 9) + Pattern(5000);
  struct Case {
    uint32_t lc, lp, pb, dictionarySize;
  } cases[] = {{8, 4, 4, 65536}, {8, 0, 0, 65536}, {0, 4, 0, 4096},  {5, 0, 2, 1},
               {3, 2, 1, 1 << 20}, {4, 0, 4, 65536}, {0, 0, 0, 65536}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lc << "/" << c.lp << "/" << c.pb << " " << c.dictionarySize);
    testdata::TLzma1Params options;
    options.Lc = c.lc;
    options.Lp = c.lp;
    options.Pb = c.pb;
    options.DictionarySize = c.dictionarySize;
    const std::string stream = testdata::EncodeLiteralLZMA1Stream(content, options);
    EXPECT_EQ(uint8_t(stream[0]), (c.pb * 5 + c.lp) * 9 + c.lc);

    TSource source{stream};
    TLZMA1SmallDecompressor decompressor(source.Callback());
    std::string out(content.size(), '?');
    // In uneven pieces, so that calls end inside the literal stream.
    for (size_t pos = 0; pos < out.size(); pos += 7777)
      decompressor.Decompress(&out[pos], int32_t(std::min<size_t>(7777, out.size() - pos)));
    EXPECT_TRUE(out == content);
    EXPECT_EQ(decompressor.WorkAreaSize(), LZMA1WorkAreaSize(c.lc, c.lp, std::max(c.dictionarySize, 1u)));
    // Without an end marker, data that simply stops.
    char byte;
    EXPECT_EQ(Outcome([&] { decompressor.Decompress(&byte, 1); }), CorruptMessage(5));

    if (c.lc + c.lp <= 4) {
      EXPECT_TRUE(DecodeWithLiblzma(stream, content.size()) == content);
    }
  }
}

TEST(LZMA1SmallDecompressor, ShortPropertiesThroughTheBlockReader) {
  for (const std::string& content : {std::string(), std::string("\x5D\0\0\x20", 4)}) {
    TMemoryFile file(testdata::BlockAround(content, true));
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    char byte;
    EXPECT_EQ(Outcome([&] { reader.Read(&byte, 1); }), CorruptMessage(1)) << content.size();
  }
}

// liblzma's raw encoder ends its stream with an end marker: asking for
// more than the content then gives 6, while a stream whose data simply
// stops, or is not LZMA1 data at all, gives 5.
TEST(LZMA1SmallDecompressor, EndMarkerVersusDataThatStops) {
  const std::string content = Text(20000);
  const std::string stream = testdata::Lzma1Stream(content);
  std::string out(content.size() + 1, '?');
  char byte;
  {
    TMemoryFile file(testdata::BlockAround(stream, true));
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    reader.Read(&out[0], uint32_t(content.size()));
    EXPECT_EQ(out.substr(0, content.size()), content);
    EXPECT_EQ(Outcome([&] { reader.Read(&byte, 1); }), CorruptMessage(6));
    EXPECT_EQ(Outcome([&] { reader.Read(&byte, 1); }), CorruptMessage(6));
    EXPECT_EQ(Outcome([&] { reader.Read(&byte, 0); }), "ok");
  }
  {
    TMemoryFile file(testdata::BlockAround(stream, true));
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    EXPECT_EQ(Outcome([&] { reader.Read(&out[0], uint32_t(out.size())); }), CorruptMessage(6));
  }
  {
    TMemoryFile file(testdata::BlockAround(stream.substr(0, stream.size() / 2), true));
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    EXPECT_EQ(Outcome([&] { reader.Read(&out[0], uint32_t(content.size())); }), CorruptMessage(5));
  }
  {
    TMemoryFile file(testdata::BlockAround(stream.substr(0, 5) + Pattern(5000), true));
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    EXPECT_EQ(Outcome([&] { reader.Read(&out[0], uint32_t(content.size())); }), CorruptMessage(5));
  }
}

TEST(LZMA1SmallDecompressor, PullsInputIn64KiBRequests) {
  const std::string content = Pattern(300000);  // incompressible: ~300 KB of input
  TSource source{testdata::Lzma1Stream(content)};
  TLZMA1SmallDecompressor decompressor(source.Callback());
  std::string out(content.size(), '?');
  for (size_t pos = 0; pos < out.size(); pos += 70001)
    decompressor.Decompress(&out[pos], int32_t(std::min<size_t>(70001, out.size() - pos)));
  EXPECT_TRUE(out == content);
  ASSERT_GE(source.Requests.size(), 6u);
  EXPECT_EQ(source.Requests[0], 5);
  for (size_t i = 1; i < source.Requests.size(); ++i) EXPECT_EQ(source.Requests[i], 65536) << i;
}

// The first call of a stream decodes straight into the caller's buffer and
// then leaves the history in the work area: later calls must find every
// match distance there, whether the first call was shorter or longer than
// the dictionary.
TEST(LZMA1SmallDecompressor, CallsAfterTheFirstFindTheirHistory) {
  const std::string content = Text(300000, 11);
  testdata::TLzma1Params options;
  options.DictionarySize = 65536;
  const std::string stream = testdata::Lzma1Stream(content, options);
  for (size_t first : {size_t(1), size_t(1000), size_t(65535), size_t(65536), size_t(65537), size_t(200000)}) {
    SCOPED_TRACE(first);
    TSource source{stream};
    TLZMA1SmallDecompressor decompressor(source.Callback());
    std::string out(content.size(), '?');
    decompressor.Decompress(&out[0], int32_t(first));
    for (size_t pos = first; pos < out.size(); pos += 30011)
      decompressor.Decompress(&out[pos], int32_t(std::min<size_t>(30011, out.size() - pos)));
    EXPECT_TRUE(out == content);
  }
}

// A first call that fails after decoding more than the dictionary holds
// leaves its output in the caller's buffer, not in the work area: a later
// call must not carry on from there, but raise the data error until a
// Restart begins a new stream.
TEST(LZMA1SmallDecompressor, ReadingOnAfterAFailedFirstCall) {
  const std::string content = Pattern(300000);
  testdata::TLzma1Params options;
  options.DictionarySize = 65536;
  const std::string stream = testdata::Lzma1Stream(content, options);
  std::string out(content.size(), '?');
  {
    // Chunk 40's CRC is wrong: the first call has decoded some 130 KB
    // when the block reader refuses the chunk.
    std::string block = testdata::BlockAround(stream, true);
    block[kBlockHeaderSize + 40 * (4 + kBlockChunkSize)] ^= 1;
    TMemoryFile file(block);
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    EXPECT_EQ(Outcome([&] { reader.Read(&out[0], uint32_t(out.size())); }), "Compressed block is corrupted");
    EXPECT_EQ(Outcome([&] { reader.Read(&out[0], 1000); }), CorruptMessage(5));
    EXPECT_EQ(Outcome([&] { reader.Read(&out[0], 1000); }), CorruptMessage(5));
  }
  // Data that stops half-way.
  TSource source{stream.substr(0, stream.size() / 2)};
  TLZMA1SmallDecompressor decompressor(source.Callback());
  EXPECT_EQ(Outcome([&] { decompressor.Decompress(&out[0], int32_t(out.size())); }), CorruptMessage(5));
  for (int32_t count : {1000, 1, 0}) {
    EXPECT_EQ(Outcome([&] { decompressor.Decompress(&out[0], count); }), CorruptMessage(5)) << count;
  }
  decompressor.Restart();
  source.Data = stream;
  source.Pos = 0;
  std::fill(out.begin(), out.end(), '?');
  decompressor.Decompress(&out[0], int32_t(out.size()));
  EXPECT_TRUE(out == content);
}

// Properties that fail leave the input behind them, inside the stream:
// a later call must not take the next five bytes for properties, nor read
// anything, until a Restart begins a new stream.
TEST(LZMA1SmallDecompressor, FailedPropertiesLockItUntilRestart) {
  const std::string content = Text(3000);
  const std::string stream = testdata::Lzma1Stream(content);
  const struct {
    std::string Source;
    int Error;
  } cases[] = {
      {WithProperties(stream, 225, 2097152), 3},
      {WithProperties(stream, 0x5D, 67108865), 7},
      {stream.substr(0, 4), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    TSource source{c.Source};
    TLZMA1SmallDecompressor decompressor(source.Callback());
    std::string out(content.size(), '?');
    EXPECT_EQ(Outcome([&] { decompressor.Decompress(&out[0], int32_t(out.size())); }), CorruptMessage(c.Error));
    const size_t requests = source.Requests.size();
    for (int32_t count : {int32_t(out.size()), 1, 0})
      EXPECT_EQ(Outcome([&] { decompressor.Decompress(&out[0], count); }), CorruptMessage(5)) << count;
    EXPECT_EQ(source.Requests.size(), requests) << "read on after the failure";

    decompressor.Restart();
    source.Data = stream;
    source.Pos = 0;
    decompressor.Decompress(&out[0], int32_t(out.size()));
    EXPECT_TRUE(out == content);
  }
}

TEST(LZMA1SmallDecompressor, RestartBeginsANewStreamWithItsOwnProperties) {
  const std::string contentA = Text(50000, 3);
  const std::string contentB = Text(40000, 4);
  testdata::TLzma1Params optionsB;
  optionsB.DictionarySize = 65536;
  optionsB.Lc = 0;
  optionsB.Lp = 2;
  optionsB.Pb = 1;
  TSource source{testdata::Lzma1Stream(contentA)};
  TLZMA1SmallDecompressor decompressor(source.Callback());

  std::string out(contentA.size(), '?');
  decompressor.Decompress(&out[0], int32_t(out.size()));
  EXPECT_TRUE(out == contentA);
  EXPECT_EQ(decompressor.WorkAreaSize(), 2113132u);
  char byte;
  EXPECT_EQ(Outcome([&] { decompressor.Decompress(&byte, 1); }), CorruptMessage(6));

  decompressor.Restart();
  source.Data = testdata::Lzma1Stream(contentB, optionsB);
  source.Pos = 0;
  out.assign(contentB.size(), '?');
  decompressor.Decompress(&out[0], int32_t(out.size()));
  EXPECT_TRUE(out == contentB);
  EXPECT_EQ(decompressor.WorkAreaSize(), 2 * (1846 + 768 * 4) + 65536u);
  // The 2 MiB block of the first stream was given back for a smaller one.
  EXPECT_LT(decompressor.WorkAreaBlockSize(), 2 * (1846 + 768 * 4) + 65536u + 276 + 1);

  // Restart in the middle of a stream drops its buffered input.
  decompressor.Restart();
  source.Data = testdata::Lzma1Stream(contentA);
  source.Pos = 0;
  decompressor.Decompress(&byte, 1);
  decompressor.Restart();
  source.Data = testdata::Lzma1Stream(contentB, optionsB);
  source.Pos = 0;
  decompressor.Decompress(&out[0], int32_t(out.size()));
  EXPECT_TRUE(out == contentB);

  // The same properties again: the work area is reused as it is.
  decompressor.Restart();
  source.Pos = 0;
  std::fill(out.begin(), out.end(), '?');
  decompressor.Decompress(&out[0], int32_t(out.size()));
  EXPECT_TRUE(out == contentB);
}

// Hears a last read's settled output and scrambles it at once, as the
// engine's extraction rewrites its call addresses: a decoder that still
// read a settled byte back would decode the rest wrongly. Records where
// each report ended and whether the bytes were already final then.
struct TScramblingOutput final : TSettledOutput {
  std::string& Out;
  const std::string& Expected;
  std::vector<uint32_t> Ends;
  std::string Fault;

  TScramblingOutput(std::string& out, const std::string& expected) : Out(out), Expected(expected) {}

  void Settled(uint32_t end) override {
    const uint32_t from = Ends.empty() ? 0 : Ends.back();
    if (end < from || end > Out.size()) {
      Fault = "settled " + std::to_string(end) + " after " + std::to_string(from);
      return;
    }
    if (Out.compare(from, end - from, Expected, from, end - from) != 0) Fault = "not final before " + std::to_string(end);
    for (uint32_t i = from; i < end; ++i) Out[i] ^= 0x5A;
    Ends.push_back(end);
  }

  std::string Unscrambled() const {
    std::string s = Out;
    for (uint32_t i = 0; i < (Ends.empty() ? 0 : Ends.back()); ++i) s[i] ^= 0x5A;
    return s;
  }
};

// A last read settles only what no later decoding reads back: straight
// into the caller's buffer (the stream's first read) with dictionaries
// smaller and larger than the content, through the work area's window
// after a first read, and whole from a stored block. Big reads are
// settled while they are decoded, not only at their end.
TEST(LZMA1SmallDecompressor, ALastReadSettlesOnlyWhatNoLaterDecodingReads) {
  struct Case {
    const char* what;
    uint32_t dictionarySize;  // 0: a stored block
    uint32_t before;          // bytes read before the last read
  } cases[] = {
      {"straight, 4 KiB dictionary", 4096, 0},      {"straight, 64 KiB dictionary", 65536, 0},
      {"straight, dictionary beyond the content", 1u << 20, 0},
      {"through the window", 65536, 70000},        {"through the window after one byte", 4096, 1},
      {"stored", 0, 0},                             {"stored after some bytes", 0, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Random bytes repeated at the dictionary's full length: every match
    // reaches as far back as the stream allows.
    std::string content;
    while (content.size() < 400000) content += Pattern(c.dictionarySize ? c.dictionarySize : 4096);
    content.resize(400000);
    testdata::TLzma1Params params;
    params.DictionarySize = c.dictionarySize;
    TMemoryFile file(c.dictionarySize ? testdata::CompressedBlock(content, params) : testdata::StoredBlock(content));
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    std::string first(c.before, '?');
    reader.Read(&first[0], c.before);
    EXPECT_EQ(first, content.substr(0, c.before));

    const std::string expected = content.substr(c.before);
    std::string out(expected.size(), '?');
    TScramblingOutput settled(out, expected);
    reader.ReadLast(&out[0], uint32_t(out.size()), settled);
    EXPECT_EQ(settled.Fault, "");
    ASSERT_FALSE(settled.Ends.empty());
    EXPECT_EQ(settled.Ends.back(), out.size());
    EXPECT_TRUE(settled.Unscrambled() == expected);
    if (c.dictionarySize != 0 && c.dictionarySize < content.size()) {
      EXPECT_GT(settled.Ends.size(), 4u);
    }
  }
}

// Damage shows in a last read as in any other, and no read can follow
// one that decoded: its history went with the caller's buffer.
TEST(LZMA1SmallDecompressor, ALastReadFailsAsAnyReadAndEndsTheStream) {
  const std::string content = Text(200000, 6);
  const std::string stream = testdata::Lzma1Stream(content);
  std::string out(content.size() + 1, '?');
  struct Case {
    const char* what;
    std::string stream;
    size_t count;
    std::string outcome;
    std::string readAfter;  // empty: not checked
  } cases[] = {
      {"whole", stream, content.size(), "ok", CorruptMessage(5)},
      {"nothing", stream, 0, "ok", CorruptMessage(5)},
      {"past the end marker", stream, content.size() + 1, CorruptMessage(6), CorruptMessage(6)},
      {"data that stops", stream.substr(0, stream.size() / 2), content.size(), CorruptMessage(5), CorruptMessage(5)},
      {"short properties", stream.substr(0, 4), 0, CorruptMessage(1), ""},
      {"dictionary too large", WithProperties(stream, 0x5D, kLZMA1MaxDictionarySize + 1), 1, CorruptMessage(7), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryFile file(testdata::BlockAround(c.stream, true));
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    TScramblingOutput settled(out, content);
    EXPECT_EQ(Outcome([&] { reader.ReadLast(&out[0], uint32_t(c.count), settled); }), c.outcome);
    char byte;
    if (!c.readAfter.empty()) {
      EXPECT_EQ(Outcome([&] { reader.Read(&byte, 1); }), c.readAfter);
    }
  }
}

}  // namespace
}  // namespace vell
