/*
 * Tests the reading of the setup header and language entries. Most tests read from a memory source
 * that raises the block reader's error when asked for more than it holds, and that records its
 * largest single read. The wire bytes come from the testdata fixtures. The tests check how far the
 * source was read, the field values, what is kept after a failure, and that damaged lengths and
 * counts never cause large reads or allocations. The last test reads through a real compressed
 * block.
 */
#include "setupdata/setup_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "base/exceptions.h"
#include "container/memory_file.h"
#include "tests/support/block_fixtures.h"
#include "tests/support/setup_data_fixtures.h"

namespace vell {
namespace {

// Bytes in memory that end like a damaged block: a read past the end
// raises the block reader's error. Counts what it was asked for.
class TMemorySource : public TRecordSource {
 public:
  explicit TMemorySource(std::string data) : Data(std::move(data)) {}
  void Read(void* buffer, uint32_t count) override {
    // LargestRead lets a test prove that no single read exceeds the string piece size.
    LargestRead = std::max(LargestRead, count);
    // Position only advances by counts that fitted, so the subtraction never wraps.
    if (count > Data.size() - Position) throw ECompressDataError("Compressed block is corrupted");
    std::memcpy(buffer, Data.data() + Position, count);
    Position += count;
  }
  std::string Data;
  size_t Position = 0;
  uint32_t LargestRead = 0;
};

std::string LengthBytes(uint32_t length) {
  std::string out;
  AppendU32LE(out, length);
  return out;
}

testdata::THeaderFixture ExampleHeader() { return {"My Program 1.0", 0, 0xC7}; }

std::vector<testdata::TLanguageFixture> ExampleLanguages() {
  // Both message texts are made of or contain NUL bytes, so the checks show that strings keep
  // their stored length. The 3000-byte one is also cut short in the partial-read test.
  return {{"en", 0x0409, 0, std::string("EN\0messages\0", 12)}, {"ja", 0x0411, 932, std::string(3000, '\0')}};
}

TEST(ReadLoaderRecordTest, StringsKeepStoredBytesAndTailFollowsLastString) {
  // Three strings: empty, NULs only, 16-bit text; then a 5-byte tail and
  // bytes that belong to the next record.
  const std::string utf16("h\0i\0", 4);
  std::string wire;
  testdata::AppendRecord(wire, {"", std::string(3, '\0'), utf16}, "TAIL!");
  const size_t recordSize = wire.size();
  wire += "next";
  // An empty string is 4 length bytes, three NULs take 4 + 3 = 7, the two UTF-16 units take 4 + 4
  // = 8, and the tail adds 5, for 24 bytes in all.
  ASSERT_EQ(recordSize, 4 + 7 + 8 + 5u);

  TMemorySource source(wire);
  TSetupLanguageEntry record;
  // The layout comes only from the arguments; the entry type just holds the result. A size of 3 *
  // 4 + 5 = 17 leaves 17 - 12 = 5 tail bytes.
  ReadLoaderRecord(source, record, 3 * 4 + 5, 2, 1);
  EXPECT_EQ(source.Position, recordSize);
  ASSERT_EQ(record.Strings.size(), 3u);
  EXPECT_EQ(record.Strings[0], "");
  EXPECT_EQ(record.Strings[1], std::string(3, '\0'));
  EXPECT_EQ(record.Strings[2], utf16);
  EXPECT_EQ(record.Tail, "TAIL!");
}

TEST(ReadSetupRecordsTest, ReadsTheHeaderAndEveryEntry) {
  const auto languages = ExampleLanguages();
  const std::string records = testdata::SetupRecords(ExampleHeader(), languages);
  TMemorySource source(records + std::string(100, 'x'));  // the rest of block 1

  TSetupInfoHeader header;
  std::vector<TSetupLanguageEntry> entries;
  ReadSetupRecords(source, header, entries);

  EXPECT_EQ(source.Position, records.size());
  EXPECT_EQ(header.Strings.size(), 30u);
  // 308 - 4 * 30 = 188; likewise each entry's tail is 65 - 4 * 10 = 25.
  EXPECT_EQ(header.Tail.size(), 188u);
  EXPECT_EQ(header.InstallTitle(), "My Program 1.0");
  EXPECT_EQ(header.LanguageCount(), 2);
  EXPECT_EQ(header.LangDetectMode(), 0);
  EXPECT_EQ(header.StartupOptions(), 0xC7);
  // 0xC7 has bit 0 set, so the prompt is skipped; the next test uses 0 for the opposite.
  EXPECT_TRUE(header.SkipStartupPrompt());
  ASSERT_EQ(entries.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(entries[i].Strings.size(), 10u);
    EXPECT_EQ(entries[i].Tail.size(), 25u);
    EXPECT_EQ(entries[i].LangName(), languages[i].Name);
    EXPECT_EQ(entries[i].MessageData(), languages[i].MessageData);
    EXPECT_EQ(entries[i].LangId(), languages[i].LangId);
    EXPECT_EQ(entries[i].CodePage(), languages[i].CodePage);
  }
}

TEST(ReadSetupRecordsTest, NoLanguagesReadsOnlyTheHeader) {
  const std::string records = testdata::SetupRecords({"T", 2, 0}, {});
  TMemorySource source(records + "garbage");
  TSetupInfoHeader header;
  // The one stale entry shows that the vector is cleared before reading.
  std::vector<TSetupLanguageEntry> entries(1);
  ReadSetupRecords(source, header, entries);
  EXPECT_EQ(source.Position, records.size());
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(header.SkipStartupPrompt());
  EXPECT_EQ(header.LangDetectMode(), 2);
}

TEST(ReadSetupRecordsTest, DataEndingInsideAnEntryKeepsWhatWasRead) {
  const auto languages = ExampleLanguages();
  std::string records = testdata::SetupRecords(ExampleHeader(), {languages[0], languages[0], languages[1]});
  // Cut inside the third entry's 7th string (its message data).
  const std::string third = testdata::LanguageRecord(languages[1]);
  // Of the third entry, this keeps its name (4 + 2 bytes), five length prefixes with no bytes
  // after them, the 7th string's length, and 100 of its 3000 bytes.
  records.resize(records.size() - third.size() + 4 + 2 + 5 * 4 + 4 + 100);
  TMemorySource source(records);
  TSetupInfoHeader header;
  std::vector<TSetupLanguageEntry> entries;
  EXPECT_THROW(ReadSetupRecords(source, header, entries), ECompressDataError);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].MessageData(), languages[0].MessageData);
  EXPECT_EQ(entries[2].LangName(), "ja");
  // A string is stored only after all of its bytes arrive, and the tail was never read, so these
  // keep the constructor's empty and zero values.
  EXPECT_EQ(entries[2].MessageData(), "");
  EXPECT_EQ(entries[2].LangId(), 0u);
}

TEST(ReadSetupRecordsTest, DamagedCountsEndInTheReadersError) {
  // 2^31 - 1 entries would not fit any memory: they must not be allocated
  // before the data for them has arrived.
  for (const uint32_t count : {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
    std::string records = testdata::HeaderRecord(ExampleHeader(), 0);
    // Overwrites the count at offset 32 of the header's 188-byte tail.
    PutU32LE(&records[records.size() - 188 + 32], count);
    TMemorySource source(records + testdata::LanguageRecord(ExampleLanguages()[0]));
    TSetupInfoHeader header;
    std::vector<TSetupLanguageEntry> entries;
    EXPECT_THROW(ReadSetupRecords(source, header, entries), ECompressDataError) << count;
    // The two counts with the top bit set read as negative and fail before any entry. 0x7FFFFFFF
    // fails on the second entry, after one complete entry.
    EXPECT_LE(entries.size(), 2u);
  }
}

TEST(ReadLoaderRecordTest, LayoutLargerThanItsDeclaredSizeIsRefusedBeforeReading) {
  TMemorySource source(std::string(64, '\0'));
  TSetupLanguageEntry record;
  // Two strings need 8 bytes, more than the 7 declared.
  EXPECT_THROW(ReadLoaderRecord(source, record, 7, 1, 1), ECompressInternalError);
  // Counts whose byte size overflows 32 bits.
  EXPECT_THROW(ReadLoaderRecord(source, record, 308, 0x80000000u, 0x80000000u), ECompressInternalError);
  EXPECT_EQ(source.Position, 0u);
  // The zero bytes give two empty strings and no tail, 8 bytes in all.
  ReadLoaderRecord(source, record, 8, 1, 1);
  EXPECT_EQ(source.Position, 8u);
}

TEST(ReadLoaderRecordTest, DamagedStringLengthsAllocateNothingUpFront) {
  TSetupInfoHeader header;
  // A negative length is refused at once.
  TMemorySource negative(LengthBytes(0x80000000u) + std::string(1000, 'a'));
  EXPECT_THROW(ReadLoaderRecord(negative, header, 308, 26, 4), ECompressDataError);
  // Only the 4 length bytes were consumed before the refusal.
  EXPECT_EQ(negative.Position, 4u);

  // A 2 GiB - 1 length over a few kilobytes ends in the source's error after
  // reads of bounded size.
  TMemorySource huge(LengthBytes(0x7FFFFFFFu) + std::string(200000, 'a'));
  EXPECT_THROW(ReadLoaderRecord(huge, header, 308, 26, 4), ECompressDataError);
  // Three 64 KiB pieces take 196608 of the 200000 bytes. The fourth piece asks for 65536 where
  // only 3392 remain, and raises.
  EXPECT_LE(huge.LargestRead, 64u * 1024);
  // The title is still empty because a string is assigned only after it has been read whole.
  EXPECT_EQ(header.InstallTitle(), "");

  // A long string that is really there is read whole, across the pieces.
  std::string text(200000, 'z');
  // 'A' and 'B' sit on either side of the first piece boundary, so a piece written at the wrong
  // offset would show here.
  text[65535] = 'A';
  text[65536] = 'B';
  std::string wire;
  testdata::AppendRecord(wire, {text, "second"}, std::string(3, 't'));
  TMemorySource fine(wire);
  // 2 * 4 length bytes plus the 3-byte tail.
  ReadLoaderRecord(fine, header, 11, 1, 1);
  EXPECT_EQ(header.Strings[0], text);
  EXPECT_EQ(header.Strings[1], "second");
  EXPECT_EQ(fine.Position, wire.size());
}

TEST(ReadSetupRecordsTest, ReadsBlockOneThroughTheBlockReader) {
  const auto languages = ExampleLanguages();
  const std::string content = testdata::SetupRecords(ExampleHeader(), languages) + std::string(5000, 'r');
  TMemoryFile file("prefix" + testdata::CompressedBlock(content));
  TSetupInfoHeader header;
  std::vector<TSetupLanguageEntry> entries;
  {
    // The 6-byte "prefix" is skipped, so the reader starts at the block.
    file.SeekTo(6);
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    TBlockRecordSource source(reader);
    ReadSetupRecords(source, header, entries);
  }
  // The record-by-record form reads the same header.
  TSetupInfoHeader single;
  {
    file.SeekTo(6);
    TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
    ReadLoaderRecord(reader, single, TSetupInfoHeader::kDeclaredSize, TSetupInfoHeader::kFirstGroupCount,
                     TSetupInfoHeader::kSecondGroupCount);
  }
  EXPECT_EQ(single.Strings, header.Strings);
  EXPECT_EQ(single.Tail, header.Tail);
  EXPECT_EQ(header.InstallTitle(), "My Program 1.0");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].LangName(), "ja");
  EXPECT_EQ(entries[1].MessageData(), languages[1].MessageData);
}

}  // namespace
}  // namespace vell
