/*
 * Tests InspectSetup against a built fixture setup, with LoaderAccepts, a straight run of the
 * loader's own checks, as the oracle. A sound setup must pass every check. Targeted damage must
 * fail at the named check and offset and be refused by the loader as well; this includes a flipped
 * bit, a resealed table field, a cut-short file and a stretched block size. Bytes the loader never
 * reads must not cause a refusal, and bit flips sampled across the file must get the same verdict
 * from both. Flip, Reseal and TableIn make and read the damage in a copy of the built bytes.
 */
#include "builder/setup_inspector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "base/bytes.h"
#include "builder/language_file.h"
#include "builder/setup_fixture.h"
#include "container/block_reader.h"
#include "container/crc32.h"
#include "container/engine_extraction.h"
#include "container/memory_file.h"
#include "setupdata/messages.h"
#include "setupdata/setup_records.h"

namespace vell {
namespace {

// The loader's own sequence, straight through, as the oracle: container
// checks, block 1 records, every language's messages, the engine.
bool LoaderAccepts(const std::string& bytes, const TLoaderOffsetTable& table) {
  TMemoryFile file(bytes);
  try {
    // The oracle is handed its table instead of finding it in the executable's resources, so it
    // starts at the container checks.
    CheckContainer(file, table);
    TSetupInfoHeader header;
    std::vector<TSetupLanguageEntry> entries;
    {
      TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
      TBlockRecordSource source(reader);
      ReadSetupRecords(source, header, entries);
    }
    // Every language is loaded, not just one, because the inspector's verdict holds whichever
    // language the loader picks.
    for (const auto& e : entries) LoadLoaderMessages(e.MessageData().data(), e.MessageData().size());
    ClearLoaderMessages();
    file.SeekTo(table.EngineBlockOffset);
    DecodeEngine(file, table);
  } catch (const Exception&) {
    // The shared message table is cleared on this path too, so a refused file does not leave texts
    // behind for the next case.
    ClearLoaderMessages();
    return false;
  }
  return true;
}

TLoaderOffsetTable TableIn(const std::string& bytes, const TBuiltSetup& s) {
  TLoaderOffsetTable t;
  // The table is read from the possibly damaged bytes, so the oracle sees what the file now holds
  // rather than what was built.
  std::memcpy(&t, bytes.data() + s.Layout.TableOffset, sizeof t);
  return t;
}

// XOR with 0x10 flips a single bit; for example 0x41 becomes 0x51.
void Flip(std::string& bytes, uint64_t at) { bytes[at] = char(bytes[at] ^ 0x10); }

void Reseal(std::string& bytes, const TBuiltSetup& s, size_t field, uint32_t value) {
  char* table = &bytes[s.Layout.TableOffset];
  PutU32LE(table + field, value);
  // The CRC of the table's first 40 bytes is written back at offset 40. The changed field is then
  // the only defect, and the table CRC check passes.
  PutU32LE(table + 40, Crc32Of(table, 40));
}

TEST(SetupInspector, ReportsASoundSetup) {
  const TBuiltSetup s = TSetupFixture().Build();
  const TInspectReport r = InspectSetup(s.Bytes);
  EXPECT_TRUE(r.Accepted()) << r.Text;
  for (const char* name : {kCheckResource, kCheckVersion, kCheckTableCrc, kCheckFileSize, kCheckSignature,
                           kCheckBlock1Header, kCheckSetupRecords, kCheckEngineBlock, kCheckEngineCrc}) {
    ASSERT_NE(r.Find(name), nullptr) << name;
    EXPECT_EQ(r.Find(name)->Outcome, coPassed) << name;
  }
  for (const char* expected : {"InstallTitle       \"Fixture App 1.0\"", "LanguageCount      2",
                               "LangDetectMode     0 (user-interface language)", "(startup prompt shown)",
                               "LangName \"de\", LangId 0x0407, CodePage 1252",
                               "pass  messages \"en\": 207 texts; prompt \"This will install Fixture App 1.0.",
                               "verdict: the loader accepts this file"})
    EXPECT_NE(r.Text.find(expected), std::string::npos) << expected << "\n" << r.Text;
}

// Every shipped language file, all in one setup, as an author would ship
// them; the report shows each language's texts decoded from its code page.
TEST(SetupInspector, AcceptsEveryShippedLanguage) {
  TSetupFixture fixture;
  fixture.Languages.clear();
  for (const auto& entry : std::filesystem::directory_iterator(VELL_LANGUAGES_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    fixture.Languages.push_back(MakeLanguageSpec(ReadLanguageFile(entry.path().string())));
  }
  // At least 17 language files must be present, so an empty or misplaced directory fails here
  // instead of passing silently.
  ASSERT_GE(fixture.Languages.size(), 17u);
  const TBuiltSetup s = fixture.Build();
  const TInspectReport r = InspectSetup(s.Bytes);
  EXPECT_TRUE(r.Accepted()) << r.Text;
  EXPECT_TRUE(LoaderAccepts(s.Bytes, s.Table));
  for (const TLanguageSpec& language : fixture.Languages) {
    const TInspectCheck* check = r.Find("messages \"" + language.Name + "\"");
    ASSERT_NE(check, nullptr) << language.Name;
    EXPECT_EQ(check->Outcome, coPassed) << language.Name;
  }
  for (const char* expected : {
           "pass  messages \"ja\": 207 texts; prompt \"Fixture App 1.0 "
           "\xE3\x82\x92\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB",  // をインストール
           "     68  \"\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0\"",  // Ошибка
           "     96  \"%1\xE3\x80\x82\\r\\n\\r\\n\xE9\x94\x99\xE8\xAF\xAF %2: %3\"",  // 错误, CR LF escaped
       })
    EXPECT_NE(r.Text.find(expected), std::string::npos) << expected << "\n" << r.Text;
}

TEST(SetupInspector, NamesTheCheckThatFailsAndWhere) {
  const TSetupFixture fixture;
  const TBuiltSetup s = fixture.Build();
  const TSetupLayout& l = s.Layout;
  // Each chunk before the third is a 4-byte CRC followed by 4096 data bytes, after the 9-byte
  // block header. With EngineBlockOffset 1000 this gives 1000 + 9 + 8200 = 9209.
  const uint64_t engineChunk2 = l.EngineBlockOffset + 9 + 2 * (4 + 4096);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    std::string check;
    uint64_t offset;
  } cases[] = {
      {"not an executable", [](std::string& b) { b[0] = 'X'; }, kCheckResource, 0},
      {"version 2, resealed", [&](std::string& b) { Reseal(b, s, 12, 2); }, kCheckVersion, l.TableOffset + 12},
      {"table bit flipped", [&](std::string& b) { Flip(b, l.TableOffset + 16); }, kCheckTableCrc,
       l.TableOffset + 40},
      {"one byte short", [](std::string& b) { b.pop_back(); }, kCheckFileSize, l.ContainerSize - 1},
      {"signature padding", [&](std::string& b) { Flip(b, l.HeaderOffset + 40); }, kCheckSignature,
       l.HeaderOffset + 40},
      {"block 1 header", [&](std::string& b) { Flip(b, l.Block1Offset + 2); }, kCheckBlock1Header, l.Block1Offset},
      {"block 1 chunk data", [&](std::string& b) { Flip(b, l.Block1Offset + 9 + 4 + 100); }, kCheckSetupRecords,
       l.Block1Offset + 9},
      {"engine chunk 2 data", [&](std::string& b) { Flip(b, engineChunk2 + 50); }, kCheckEngineBlock,
       engineChunk2},
      {"engine block one byte beyond the file",
       [&](std::string& b) {
         char* header = &b[l.EngineBlockOffset];
         PutU32LE(header + 4, GetU32LE(header + 4) + 1);
         // The header CRC is recomputed over bytes 4 to 8, so the header passes. The failure then
         // comes from the stored size reaching one byte past the file, and it is reported at the
         // size field.
         PutU32LE(header, Crc32Of(header + 4, 5));
       },
       kCheckEngineBlock, l.EngineBlockOffset + 4},
      {"engine CRC", [&](std::string& b) { Reseal(b, s, 28, s.Table.EngineCRC32 ^ 1); }, kCheckEngineCrc,
       l.TableOffset + 28},
  };
  // Each case damages a fresh copy. The first failing check must be the expected one, at the
  // expected offset.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = s.Bytes;
    c.damage(bytes);
    const TInspectReport r = InspectSetup(bytes);
    const TInspectCheck* failure = r.FirstFailure();
    ASSERT_NE(failure, nullptr) << r.Text;
    EXPECT_EQ(failure->Name, c.check) << r.Text;
    EXPECT_TRUE(failure->HasOffset);
    EXPECT_EQ(failure->Offset, c.offset) << r.Text;
    // The resource lookup is skipped here because the oracle is given its table and never looks
    // for the resource.
    if (c.check != kCheckResource) {
      EXPECT_FALSE(LoaderAccepts(bytes, TableIn(bytes, s)));
    }
  }
}

TEST(SetupInspector, MessageDataDefectsAreNamedPerLanguage) {
  TSetupFixture fixture;
  std::string& data = fixture.Languages[1].MessageData;
  // The byte changed here is a text byte, so the data's CRC no longer matches.
  data[100] ^= 1;  // a text byte: the CRC no longer matches
  const TBuiltSetup s = fixture.Build();
  const TInspectReport r = InspectSetup(s.Bytes);
  ASSERT_NE(r.FirstFailure(), nullptr);
  EXPECT_EQ(r.FirstFailure()->Name, "messages \"de\"");
  EXPECT_NE(r.FirstFailure()->Detail.find("MessagesCRC32"), std::string::npos) << r.FirstFailure()->Detail;
  // A failure in one language's messages does not stop the other languages or the engine checks
  // from running.
  EXPECT_EQ(r.Find("messages \"en\"")->Outcome, coPassed);
  EXPECT_EQ(r.Find(kCheckEngineCrc)->Outcome, coPassed);
  EXPECT_FALSE(LoaderAccepts(s.Bytes, s.Table));
}

// What the loader never reads cannot make it refuse the file.
TEST(SetupInspector, AcceptsWhatTheLoaderAccepts) {
  const TBuiltSetup s = TSetupFixture().Build();
  // Bytes past the built container are never read, so they cannot cause a refusal.
  std::string longer = s.Bytes + "appended after the build";
  EXPECT_TRUE(InspectSetup(longer).Accepted());

  std::string block2 = s.Bytes;
  // This changes a data byte of chunk 0 in block 2. The setup is still accepted, but the report
  // notes the CRC mismatch.
  Flip(block2, s.Layout.Block2Offset + 9 + 4 + 3);
  const TInspectReport r = InspectSetup(block2);
  EXPECT_TRUE(r.Accepted()) << r.Text;
  EXPECT_TRUE(LoaderAccepts(block2, s.Table));
  EXPECT_NE(r.Text.find("block 2 (read only by the setup engine) at offset " + std::to_string(s.Layout.Block2Offset)),
            std::string::npos)
      << r.Text;
  EXPECT_NE(r.Text.find("CRC mismatch in chunk 0"), std::string::npos) << r.Text;

  std::string magic = s.Bytes;
  Flip(magic, s.Layout.TableOffset + 3);
  // The byte at offset 3 of the table is changed and the table is resealed with version 1. The
  // file must still be accepted, as the test asserts.
  Reseal(magic, s, 12, 1);
  EXPECT_TRUE(InspectSetup(magic).Accepted());
}

// Damage anywhere, in a sample of places: the report always comes back and
// always agrees with the loader.
TEST(SetupInspector, AgreesWithTheLoaderOnDamageAnywhere) {
  const TBuiltSetup s = TSetupFixture().Build();
  // A stride of 331 samples places across the table, the headers, the blocks and the engine. For
  // each sample the inspector's verdict must equal the oracle's.
  for (size_t at = s.Layout.TableOffset; at < s.Bytes.size(); at += 331) {
    SCOPED_TRACE(at);
    std::string bytes = s.Bytes;
    Flip(bytes, at);
    const TInspectReport r = InspectSetup(bytes);
    EXPECT_EQ(r.Accepted(), LoaderAccepts(bytes, TableIn(bytes, s))) << r.Text;
  }
  // Every cut-short size must be refused, from an empty file up to a file that ends where block 2
  // starts.
  for (size_t size : {size_t(0), size_t(100), size_t(s.Layout.HeaderOffset + 30), size_t(s.Layout.Block2Offset)}) {
    EXPECT_FALSE(InspectSetup(s.Bytes.substr(0, size)).Accepted());
  }
}

}  // namespace
}  // namespace vell
