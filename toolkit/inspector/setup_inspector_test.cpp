/*
 * Tests the setup inspector against LoaderAccepts, which runs the loader's own checks straight
 * through on the same bytes. Each case builds a setup from TSetupFixture and then damages, pads or
 * extends its bytes. It checks the report's verdict, its first failure, that failure's offset and
 * its rendered text, either against fixed expectations or against the oracle. The oracle clears
 * the loaded messages on success and on failure, so no case starts with another case's messages
 * loaded.
 */
#include "toolkit/inspector/setup_inspector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/bytes.h"
#include "container/block_reader.h"
#include "container/crc32.h"
#include "container/engine_extraction.h"
#include "container/memory_file.h"
#include "setupdata/messages.h"
#include "setupdata/setup_records.h"
#include "toolkit/inspector/damaged_setups_fixture.h"
#include "toolkit/pe/pe_image_fixture.h"
#include "toolkit/texts/language_file.h"
#include "toolkit/writers/record_writer.h"
#include "toolkit/writers/setup_fixture.h"

namespace vell {
namespace {

// The loader's own sequence, straight through, as the oracle: container
// checks, block 1 records, every language's messages, the engine.
bool LoaderAccepts(const std::string& bytes, const TLoaderOffsetTable& table) {
  // The file is wrapped in memory, so each call runs on its own copy of the bytes and never
  // touches a real file.
  TMemoryFile file(bytes);
  try {
    CheckContainer(file, table);
    TSetupInfoHeader header;
    std::vector<TSetupLanguageEntry> entries;
    {
      TCompressedBlockReader reader(file, TLZMA1SmallDecompressorClass);
      TBlockRecordSource source(reader);
      ReadSetupRecords(source, header, entries);
    }
    // Every language's message data is loaded in turn, so a defect in any one language fails the
    // oracle, whichever language the loader would choose.
    for (const auto& e : entries) LoadLoaderMessages(e.MessageData().data(), e.MessageData().size());
    ClearLoaderMessages();
    // Reading block 1 has moved the file position, so the oracle seeks to the engine block before
    // decoding it.
    file.SeekTo(table.EngineBlockOffset);
    DecodeEngine(file, table);
  } catch (const Exception&) {
    // Messages loaded before the failure are cleared here too, so a rejected file leaves no state
    // behind for later cases.
    ClearLoaderMessages();
    return false;
  }
  return true;
}

TLoaderOffsetTable TableIn(const std::string& bytes, const TBuiltSetup& s) {
  TLoaderOffsetTable t;
  // The table is copied raw from the bytes as they now stand, so damage to the table reaches the
  // oracle exactly as it reaches the inspector.
  std::memcpy(&t, bytes.data() + s.Layout.TableOffset, sizeof t);
  return t;
}

TEST(SetupInspector, ReportsASoundSetup) {
  const TBuiltSetup s = TSetupFixture().Build();
  const TInspectReport r = InspectSetup(s.Bytes);
  EXPECT_TRUE(r.Accepted()) << r.Text;
  // These are all the checks except the per-language message checks, whose names carry the
  // language and are matched through the text below.
  for (const char* name : {kCheckResource, kCheckVersion, kCheckTableCrc, kCheckFileSize, kCheckSignature,
                           kCheckBlock1Header, kCheckSetupRecords, kCheckEngineBlock, kCheckEngineCrc}) {
    ASSERT_NE(r.Find(name), nullptr) << name;
    EXPECT_EQ(r.Find(name)->Outcome, coPassed) << name;
  }
  for (const char* expected : {"InstallTitle       \"Fixture App 1.0\"", "LanguageCount      2",
                               "LangDetectMode     0 (user-interface language)", "(startup prompt shown)",
                               "LangName \"de\", LangId 0x0407, CodePage 1252",
                               "pass  messages \"en\": 207 texts, 207 non-empty; prompt \"This will install Fixture App 1.0.",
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
    fixture.Languages.push_back(MakeLanguageInput(ReadLanguageFile(entry.path().string())));
  }
  // The lower bound makes the test fail if the directory is empty or the filter drops files,
  // instead of passing on a setup with no languages.
  ASSERT_GE(fixture.Languages.size(), 42u);
  const TBuiltSetup s = fixture.Build();
  const TInspectReport r = InspectSetup(s.Bytes);
  EXPECT_TRUE(r.Accepted()) << r.Text;
  EXPECT_TRUE(LoaderAccepts(s.Bytes, s.Table));
  for (const TLanguageInput& language : fixture.Languages) {
    const TInspectCheck* check = r.Find("messages \"" + language.Name + "\"");
    ASSERT_NE(check, nullptr) << language.Name;
    EXPECT_EQ(check->Outcome, coPassed) << language.Name;
  }
  for (const char* expected : {
           "pass  messages \"ja\": 207 texts, 10 non-empty; prompt \"Fixture App 1.0 "
           "\xE3\x82\x92\xE3\x82\xA4\xE3\x83\xB3\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xBC\xE3\x83\xAB",  // をインストール
           "     68  \"\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0\"",  // Ошибка
           "     96  \"%1\xE3\x80\x82\\r\\n\\r\\n\xE9\x94\x99\xE8\xAF\xAF %2\xEF\xBC\x9A%3\"",  // 错误 and the fullwidth colon, CR LF escaped
       })
    EXPECT_NE(r.Text.find(expected), std::string::npos) << expected << "\n" << r.Text;
}

TEST(SetupInspector, NamesTheCheckThatFailsAndWhere) {
  const TBuiltSetup s = TSetupFixture().Build();
  for (const TDamagedSetup& c : DamagedSetups(s)) {
    SCOPED_TRACE(c.What);
    std::string bytes = s.Bytes;
    c.Damage(bytes);
    const TInspectReport r = InspectSetup(bytes);
    const TInspectCheck* failure = r.FirstFailure();
    ASSERT_NE(failure, nullptr) << r.Text;
    EXPECT_EQ(failure->Name, c.Check) << r.Text;
    EXPECT_TRUE(failure->HasOffset);
    EXPECT_EQ(failure->Offset, c.Offset) << r.Text;
    // LoaderAccepts starts from a table it is handed and does not locate the resource, so it
    // cannot judge a damaged resource; only the inspector's verdict is checked then.
    if (c.Check != kCheckResource) {
      EXPECT_FALSE(LoaderAccepts(bytes, TableIn(bytes, s)));
    }
  }
}

TEST(SetupInspector, MessageDataDefectsAreNamedPerLanguage) {
  TSetupFixture fixture;
  std::string& data = fixture.Languages[1].MessageData;
  // The fixture's second language is "de"; its first failure must name that language while "en"
  // and the engine still pass.
  data[100] ^= 1;  // a text byte: the CRC no longer matches
  const TBuiltSetup s = fixture.Build();
  const TInspectReport r = InspectSetup(s.Bytes);
  ASSERT_NE(r.FirstFailure(), nullptr);
  EXPECT_EQ(r.FirstFailure()->Name, "messages \"de\"");
  EXPECT_NE(r.FirstFailure()->Detail.find("MessagesCRC32"), std::string::npos) << r.FirstFailure()->Detail;
  EXPECT_EQ(r.Find("messages \"en\"")->Outcome, coPassed);
  EXPECT_EQ(r.Find(kCheckEngineCrc)->Outcome, coPassed);
  EXPECT_FALSE(LoaderAccepts(s.Bytes, s.Table));
}

// What the loader never reads cannot make it refuse the file.
TEST(SetupInspector, AcceptsWhatTheLoaderAccepts) {
  const TBuiltSetup s = TSetupFixture().Build();
  // Bytes past ContainerSize are never read by the loader, so appending them must not change the
  // verdict.
  std::string longer = s.Bytes + "appended after the build";
  EXPECT_TRUE(InspectSetup(longer).Accepted());

  std::string block2 = s.Bytes;
  // Block 2 is read only by the setup engine, so a CRC defect there must show in the block walk
  // yet leave the verdict at accepted.
  FlipBit(block2, s.Layout.Block2Offset + 9 + 4 + 3);
  const TInspectReport r = InspectSetup(block2);
  EXPECT_TRUE(r.Accepted()) << r.Text;
  EXPECT_TRUE(LoaderAccepts(block2, s.Table));
  EXPECT_NE(r.Text.find("block 2 (read only by the setup engine) at offset " + std::to_string(s.Layout.Block2Offset)),
            std::string::npos)
      << r.Text;
  EXPECT_NE(r.Text.find("CRC mismatch in chunk 0"), std::string::npos) << r.Text;

  std::string magic = s.Bytes;
  FlipBit(magic, s.Layout.TableOffset + 3);
  ResealTable(magic, s, 12, 1);
  EXPECT_TRUE(InspectSetup(magic).Accepted());
}

// A signing tool pads the file to a multiple of 8 bytes and appends its
// certificate table there, where the loader never reads.
TEST(SetupInspector, ReportsACertificateTableAfterTheContainer) {
  const TBuiltSetup s = TSetupFixture().Build();
  std::string bytes = s.Bytes;
  // Rounds the size up to a multiple of 8, e.g. 1001 becomes 1008 and 1008 stays 1008; the padding
  // lies before the table offset taken next.
  bytes.resize((bytes.size() + 7) & ~size_t(7), '\0');
  const uint64_t cert = bytes.size();
  bytes += std::string(1000, 'C');
  // The optional header starts 24 bytes past the PE header and its data directories start 96 bytes
  // into it, 8 bytes each, so this is the fifth entry, which holds the certificate table in the PE
  // format.
  char* entry = &bytes[TPeImageFixture::kPeOffset + 24 + 96 + 4 * 8];
  PutU32LE(entry, uint32_t(cert));
  PutU32LE(entry + 4, 1000);

  TInspectReport r = InspectSetup(bytes);
  EXPECT_TRUE(r.Accepted()) << r.Text;
  ASSERT_TRUE(r.Trailer.has_value());
  EXPECT_EQ(r.Trailer->Bytes, bytes.size() - s.Bytes.size());
  const std::string after = "after the container (offset " + std::to_string(s.Layout.ContainerSize) + ")\n  " +
                            std::to_string(bytes.size() - s.Bytes.size()) + " bytes, which the loader does not read";
  EXPECT_NE(r.Text.find(after), std::string::npos) << r.Text;
  EXPECT_NE(r.Text.find("signature: certificate table of 1000 bytes at offset " + std::to_string(cert) +
                        ", not part of the setup data"),
            std::string::npos)
      << r.Text;

  // A table over the setup data, or reaching past the end, is not after it.
  for (const uint64_t at : {uint64_t(s.Layout.EngineBlockOffset), uint64_t(cert + 8)}) {
    PutU32LE(entry, uint32_t(at));
    r = InspectSetup(bytes);
    EXPECT_FALSE(r.Trailer->CertificateAfterContainer) << at;
    EXPECT_NE(r.Text.find("not wholly after the container"), std::string::npos) << r.Text;
  }
}

// Damage anywhere, in a sample of places: the report always comes back and
// always agrees with the loader.
TEST(SetupInspector, AgreesWithTheLoaderOnDamageAnywhere) {
  const TBuiltSetup s = TSetupFixture().Build();
  // A bit is flipped every 331 bytes from the table to the end, and each verdict must equal the
  // oracle's, whether it accepts or refuses.
  for (size_t at = s.Layout.TableOffset; at < s.Bytes.size(); at += 331) {
    SCOPED_TRACE(at);
    std::string bytes = s.Bytes;
    FlipBit(bytes, at);
    const TInspectReport r = InspectSetup(bytes);
    EXPECT_EQ(r.Accepted(), LoaderAccepts(bytes, TableIn(bytes, s))) << r.Text;
  }
  // Each cut leaves the file shorter than the container, from empty up to the start of block 2, so
  // every one must be refused.
  for (size_t size : {size_t(0), size_t(100), size_t(s.Layout.HeaderOffset + 30), size_t(s.Layout.Block2Offset)}) {
    EXPECT_FALSE(InspectSetup(s.Bytes.substr(0, size)).Accepted());
  }
}

}  // namespace
}  // namespace vell
