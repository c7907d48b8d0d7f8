/*
 * Tests TCompressedBlockReader on blocks held in memory files. It checks that stored and LZMA1
 * content comes back whole. It checks that every header or chunk defect raises the corruption
 * message. It checks where the file is left afterwards. Header() writes headers by hand for sizes
 * the fixtures would not produce, Outcome() turns any raised error into a string to compare, and
 * the two file subclasses fake a huge size or a failing seek.
 */
#include "container/block_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/bytes.h"
#include "container/crc32.h"
#include "container/memory_file.h"
#include "tests/support/block_fixtures.h"
#include "tests/support/test_bytes.h"

namespace vell {
namespace {

const std::string kCorrupt = "Compressed block is corrupted";

using testdata::Pattern;

// A 9-byte block header with a matching CRC.
std::string Header(uint32_t storedSize, bool compressed) {
  // The CRC covers only the five bytes after it, the little-endian stored size and the compressed
  // flag, and is written before them; Header(5, false) hashes 05 00 00 00 00.
  std::string fields;
  AppendU32LE(fields, storedSize);
  fields.push_back(compressed ? 1 : 0);
  std::string header;
  AppendU32LE(header, Crc32Of(fields.data(), fields.size()));
  return header + fields;
}

std::string Outcome(const std::function<void()>& action) {
  try {
    action();
  } catch (const EFileError& e) {
    return "EFileError " + std::to_string(e.ErrorCode);
  } catch (const Exception& e) {
    return e.what();
  }
  return "ok";
}

TEST(CompressedBlockReader, StoredBlocksOfEveryChunkShape) {
  // Each stored size is the content plus a 4-byte CRC per chunk of at most 4096 bytes. 4097 bytes
  // make chunks of 4096 and 1, so 4100 + 5 = 4105. 10000 bytes make three chunks, 10012. Empty
  // content has no chunk at all.
  struct Case {
    size_t contentSize;
    uint32_t storedSize;
  } cases[] = {{0, 0}, {1, 5}, {4096, 4100}, {4097, 4105}, {10000, 10012}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentSize);
    const std::string content = Pattern(c.contentSize);
    const std::string block = testdata::StoredBlock(content);
    ASSERT_EQ(GetU32LE(block.data() + 4), c.storedSize);
    // Three bytes before the block and a tail after it show that the reader starts at the current
    // position and stops at the block's end.
    TMemoryFile file("pre" + block + "tail");
    file.SeekTo(3);
    {
      TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
      std::string out(c.contentSize, '?');
      reader.Read(&out[0], uint32_t(out.size()));
      EXPECT_EQ(out, content);
      EXPECT_EQ(Outcome([&] { reader.Read(nullptr, 0); }), "ok");
      char extra;
      EXPECT_EQ(Outcome([&] { reader.Read(&extra, 1); }), kCorrupt);
    }
    // Checked after the reader's scope ends, because the destructor puts the file after the block:
    // 3 + 9 + stored size.
    EXPECT_EQ(file.QueryPosition(), 3 + 9 + c.storedSize);
  }
}

// Stored sizes 4101 to 4104: a full chunk, then 1 to 4 bytes that cannot
// hold a chunk. The defect shows only when a 4097th byte is wanted, and
// nothing more is read from the file for it.
TEST(CompressedBlockReader, RemainderTooShortForAChunk) {
  const std::string content = Pattern(4096);
  for (uint32_t extra = 1; extra <= 4; ++extra) {
    SCOPED_TRACE(extra);
    // The fixture's chunks without their header, then 1 to 4 bytes, too few for a 4-byte CRC plus
    // one data byte, all under a fresh header that counts them.
    const std::string chunks = testdata::StoredBlock(content).substr(9) + std::string(extra, 'x');
    TMemoryFile file(Header(uint32_t(chunks.size()), false) + chunks + "tail");
    {
      TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
      std::string out(4096, '?');
      reader.Read(&out[0], 4096);
      EXPECT_EQ(out, content);
      const uint64_t before = file.QueryPosition();
      char byte;
      EXPECT_EQ(Outcome([&] { reader.Read(&byte, 1); }), kCorrupt);
      // Measured from before the failing read: the short remainder is rejected without reading
      // from the file.
      EXPECT_EQ(file.QueryPosition(), before);
    }
    EXPECT_EQ(file.QueryPosition(), 9 + chunks.size());
  }
}

TEST(CompressedBlockReader, HeaderDefectsAndWhereTheyLeaveTheFile) {
  const std::string block = testdata::StoredBlock("some content");
  const uint32_t stored = GetU32LE(block.data() + 4);
  std::string badCrc = block;
  // Flips a bit of the stored size, which sits at bytes 4 to 7, so the header no longer matches
  // its CRC.
  badCrc[5] ^= 0x01;
  struct Case {
    const char* what;
    std::string file;
    std::string outcome;
    uint64_t position;
  } cases[] = {
      {"empty file", "", kCorrupt, 0},
      {"3 bytes", block.substr(0, 3), kCorrupt, 3},
      {"8 bytes", block.substr(0, 8), kCorrupt, 8},
      {"wrong header CRC", badCrc, kCorrupt, 9},
      {"one byte past the end", Header(stored + 1, false) + block.substr(9), kCorrupt, 9},
      {"ends at the end of the file", block, "ok", block.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryFile file(c.file);
    EXPECT_EQ(Outcome([&] {
                TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
                std::string out(12, '?');
                reader.Read(&out[0], 12);
                EXPECT_EQ(out, "some content");
              }),
              c.outcome);
    // A truncated header leaves the file where reading stopped, and a rejected full header leaves
    // it just past the 9 bytes. A constructor that raises never runs the destructor's seek.
    EXPECT_EQ(file.QueryPosition(), c.position);
  }
}

TEST(CompressedBlockReader, ChunkIsVerifiedOnlyWhenFetched) {
  const std::string content = Pattern(10000);
  std::string block = testdata::StoredBlock(content);
  // Skips the header and two full chunks of 4100 bytes, then the third chunk's CRC and 10 of its
  // data bytes.
  block[9 + 2 * 4100 + 4 + 10] ^= 0x20;  // data of the third chunk
  TMemoryFile file(block);
  TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);

  std::string out(8192, '?');
  reader.Read(&out[0], 1);
  // A 1-byte read fetches and verifies exactly one chunk, nothing beyond it.
  EXPECT_EQ(file.QueryPosition(), 9 + 4100u) << "read ahead of the first chunk";
  reader.Read(&out[1], 8191);
  EXPECT_EQ(out, content.substr(0, 8192));

  char byte;
  EXPECT_EQ(Outcome([&] { reader.Read(&byte, 1); }), kCorrupt);
  // Nothing of the damaged chunk comes out on a second attempt either.
  EXPECT_EQ(Outcome([&] { reader.Read(&byte, 1); }), kCorrupt);
}

// Each reader leaves the file right after its block however little was
// read, so the next block can be read by a new reader.
TEST(CompressedBlockReader, DestructionMovesToTheNextBlock) {
  const std::string storedContent = Pattern(10000, 7);
  const std::string packedContent = Pattern(3000, 9) + std::string(20000, 'z') + Pattern(3000, 11);
  const std::string stored = testdata::StoredBlock(storedContent);
  testdata::TLzma1Params fast;
  fast.Preset = 0;
  const std::string packed = testdata::CompressedBlock(packedContent, fast);
  TMemoryFile file(stored + packed + stored + "tail");

  std::string out(10, '?');
  {
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    reader.Read(&out[0], 10);
    EXPECT_EQ(out, storedContent.substr(0, 10));
  }
  EXPECT_EQ(file.QueryPosition(), stored.size());
  {
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    reader.Read(&out[0], 10);
    EXPECT_EQ(out, packedContent.substr(0, 10));
  }
  EXPECT_EQ(file.QueryPosition(), stored.size() + packed.size());
  { TCompressedBlockReader untouched(file, TLZMA1SmallDecompressorClass); }
  EXPECT_EQ(file.QueryPosition(), file.QuerySize() - 4);
}

TEST(CompressedBlockReader, CompressedContentInAnyPieces) {
  std::string content;
  for (int i = 0; content.size() < 100000; ++i)
    content += "line " + std::to_string(i * 37 % 1000) + Pattern(i % 3, i % 50) + "\n";
  content.resize(100000);
  const std::string block = testdata::CompressedBlock(content);
  ASSERT_LT(block.size(), content.size() / 2);

  TMemoryFile wholeFile(block);
  std::string whole(content.size(), '?');
  TCompressedBlockReader(wholeFile, TLZMA1SmallDecompressorClass).Read(&whole[0], uint32_t(whole.size()));

  TMemoryFile byteFile(block);
  std::string bytes(content.size(), '?');
  {
    TCompressedBlockReader reader(byteFile, TLZMA1SmallDecompressorClass);
    for (auto& c : bytes) reader.Read(&c, 1);
  }
  EXPECT_TRUE(whole == content);
  EXPECT_TRUE(bytes == content);
}

// A file of 2 GiB and more, of which only the first chunk is real.
class TLargeSparseFile : public TMemoryFile {
 public:
  // Only the reported size is faked; the real bytes are the header and one chunk, so nothing past
  // the first chunk can be read.
  TLargeSparseFile(std::string head, uint64_t size) : TMemoryFile(std::move(head)), Size(size) {}
  uint64_t QuerySize() override { return Size; }

 private:
  uint64_t Size;
};

TEST(CompressedBlockReader, StoredSizeOf2GiBAndMore) {
  // 2 GiB plus 4096: the top bit is set, so a signed 32-bit count would see it as negative.
  const uint32_t storedSize = 0x80001000u;
  const std::string content = Pattern(4096);
  const std::string head = Header(storedSize, false) + testdata::StoredBlock(content).substr(9);
  TLargeSparseFile file(head, 9 + uint64_t(storedSize));
  {
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    std::string out(4096, '?');
    reader.Read(&out[0], 4096);
    EXPECT_EQ(out, content);
  }
  EXPECT_EQ(file.QueryPosition(), 9 + uint64_t(storedSize));
}

class TFailingSeekFile : public TMemoryFile {
 public:
  using TMemoryFile::TMemoryFile;
  // Every seek raises a file error, so a seek that escaped the reader would show in Outcome
  // instead of "ok".
  void SeekTo(uint64_t) override { throw EFileError("seek failed", 87); }
};

TEST(CompressedBlockReader, DestructorDropsASeekFailure) {
  TFailingSeekFile file(testdata::StoredBlock("abc"));
  EXPECT_EQ(Outcome([&] {
              TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
              char c;
              reader.Read(&c, 1);
            }),
            "ok");
}

}  // namespace
}  // namespace vell
