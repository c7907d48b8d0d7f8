// The loader as a user meets it: real setup executables made from
// loader.exe and the stand-in engine, started as processes, their message
// boxes read and answered from outside.
#include <gtest/gtest.h>

#include <string>

#include "base/loader_messages.h"
#include "base/bytes.h"
#include "container/block_reader.h"
#include "setupdata/messages.h"
#include "tests/e2e/setup_harness_win32.h"
#include "tests/support/literal_lzma1_encoder.h"

namespace vell::testing {
namespace {

// "<base>\kq-XXXXX.tmp\setup.tmp" with five base-32 digits.
bool IsEngineFileIn(const std::string& path, const std::string& base) {
  // The length is checked before either compare so that both compares stay inside the path. For
  // example, with base "C:\T" the prefix "C:\T\kq-" has 8 characters and the suffix has 14, so
  // only a 27-character path can match.
  const std::string prefix = base + "\\kq-";
  const std::string suffix = ".tmp\\setup.tmp";
  if (path.size() != prefix.size() + 5 + suffix.size()) return false;
  if (path.compare(0, prefix.size(), prefix) != 0 || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  // Only '0'–'9' and upper-case 'A'–'V' are accepted, which makes 32 symbols. A lower-case digit
  // or a 'W' fails the match.
  for (size_t i = prefix.size(); i < prefix.size() + 5; ++i) {
    const char c = path[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'V'))) return false;
  }
  return true;
}

// A short alias for ShownText, used by the tests below.
std::string Text(const TLanguageText& language, int message) { return ShownText(language, message); }

using LoaderRun = SetupTest;

// The tail has a doubled space, a quoted argument, an escaped quote and /Lang=xx. The cmdline
// check expects it passed to the engine byte for byte after the /SL5 handshake.
TEST_F(LoaderRun, StartsTheEngineWithTheHandshakeAndPassesItsExitCodeOn) {
  TSetupSpec wanted;
  // StartupOptions 1 turns the startup prompt off, as WhatSuppressesThePrompt shows, so this run
  // opens no box.
  wanted.StartupOptions = 1;
  const TBuiltSetup setup = BuildTestSetup(wanted);
  const std::string tail = "/exit=4294967295  \"quoted arg\"  /Lang=xx /send=quit /send=sleep:200 "
                           "/send=wparam:12345 /send=queryend /send=lang:5 a\\\"b ";
  const TSetupRun run = Run(setup.Bytes, tail);

  // The engine's exit code reaches the caller in all 32 bits, including 0xFFFFFFFF.
  EXPECT_EQ(run.ExitCode, 0xFFFFFFFFu);
  EXPECT_TRUE(run.Boxes.empty());
  std::map<std::string, std::string> report = run.Report;
  ASSERT_EQ(report["done"], "yes");
  const std::string engine = report["exe"];
  EXPECT_TRUE(IsEngineFileIn(engine, TempBase)) << engine;
  EXPECT_EQ(report["folder.others"], "none")
      << "nobody else gets into the engine's directory: " << report["folder.dacl"];
  EXPECT_EQ(report["beside.write"], "ok") << "the engine adds files beside itself";
  const std::string window = report["handshake.window"];
  EXPECT_EQ(report["window.text"], "VellSetupLdrWindow") << "the handshake names the loader window";
  EXPECT_EQ(report["window.class"], "Static");
  EXPECT_EQ(report["window.visible"], "no");
  // The window handle in the handshake is written as upper-case hexadecimal with no leading zero.
  EXPECT_EQ(window.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_NE(window[0], '0');
  // The expected command line is the quoted engine path, then /SL5="$window,header offset,file
  // data offset,setup path", then the loader's own tail unchanged.
  EXPECT_EQ(report["cmdline"], "\"" + engine + "\" /SL5=\"$" + window + "," +
                                   std::to_string(setup.Table.HeaderOffset) + "," +
                                   std::to_string(setup.Table.FileDataOffset) + "," + SetupPath + "\" " + tail);
  EXPECT_EQ(report["cwd"], WorkDir) << "the engine starts in the loader's directory";
  EXPECT_EQ(report["source.open"], "ok") << "the loader closed its own file before";
  EXPECT_EQ(report["source.signature"], "yes");
  EXPECT_EQ(report["token.shutdown"], "held");
  EXPECT_EQ(report["answer.quit"], "posted");
  // After posting WM_QUIT, the loader still answers other messages with 0.
  EXPECT_EQ(report["answer.wparam:12345"], "0") << "the loader kept answering after WM_QUIT";
  EXPECT_EQ(report["answer.queryend"], "0");
  // The engine's temporary directory must be gone once the run ends; on failure the first entry
  // left behind is printed.
  EXPECT_TRUE(run.TempBaseEntries.empty()) << run.TempBaseEntries[0];
}

// Every valid properties byte, also those liblzma cannot encode
// (lc + lp > 4): every block of these setups is made by the literal-only
// encoder, with a 64 KiB dictionary.
TEST_F(LoaderRun, BlocksWithTheLargestLiteralContextsRunTheirEngine) {
  // The properties byte is (pb*5 + lp)*9 + lc. For lc 8, lp 4, pb 4 that is (20+4)*9 + 8 = 224;
  // for lc 8, lp 0, pb 0 it is 8.
  struct Case {
    uint32_t lc, lp, pb;
    uint8_t properties;
  } cases[] = {{8, 4, 4, 224}, {8, 0, 0, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.properties));
    TSetupSpec wanted;
    wanted.StartupOptions = 1;
    wanted.Compression.Lc = c.lc;
    wanted.Compression.Lp = c.lp;
    wanted.Compression.Pb = c.pb;
    wanted.Compression.DictionarySize = 65536;
    // The literal-only encoder replaces the default one, because liblzma cannot encode lc + lp >
    // 4.
    wanted.Compression.Encoder = [](std::string_view content, const TLzmaEncoderOptions& options) {
      return testdata::EncodeLiteralLZMA1Stream(
          content, {options.Preset, options.DictionarySize, options.Lc, options.Lp, options.Pb});
    };
    const TBuiltSetup setup = BuildTestSetup(wanted);
    // The stream's properties follow the block header and the first
    // chunk's CRC.
    for (uint64_t block : {setup.Layout.Block1Offset, setup.Layout.Block2Offset, setup.Layout.EngineBlockOffset}) {
      // Skipping the block header and the first chunk's CRC reaches the stream's properties byte.
      const char* stream = setup.Bytes.data() + block + kBlockHeaderSize + 4;
      EXPECT_EQ(uint8_t(stream[0]), c.properties) << block;
      // The 32-bit little-endian dictionary size follows the properties byte.
      EXPECT_EQ(GetU32LE(stream + 1), 65536u) << block;
    }

    const TSetupRun run = Run(setup.Bytes, "/exit=7");
    EXPECT_EQ(run.ExitCode, 7u);
    EXPECT_TRUE(run.Boxes.empty());
    // Report is const here, so operator[] cannot be used; count() makes a missing "done" compare
    // as empty instead of throwing from at().
    EXPECT_EQ(run.Report.count("done") ? run.Report.at("done") : "", "yes");
  }
}

TEST_F(LoaderRun, StartupPromptAnsweredYesOrNo) {
  // The default spec holds English and the title "Vell Test App", which gives the expected prompt
  // text.
  const TBuiltSetup setup = BuildTestSetup({});
  const TLanguageText& en = ShippedLanguage("en");

  TSetupRun yes = Run(setup.Bytes, "/exit=3");
  ASSERT_EQ(yes.Boxes.size(), 1u);
  EXPECT_EQ(yes.Boxes[0].Text, "This will install Vell Test App. Do you wish to continue?");
  EXPECT_EQ(yes.Boxes[0].Caption, Text(en, MsgAppTitle));
  EXPECT_TRUE(yes.Boxes[0].HasYes && yes.Boxes[0].HasNo && !yes.Boxes[0].HasOk);
  // An empty note means no file or directory existed while the prompt was showing.
  EXPECT_EQ(yes.Boxes[0].Note, "") << "nothing is made before the answer";
  EXPECT_EQ(yes.ExitCode, 3u);
  EXPECT_EQ(yes.Report["done"], "yes");

  // Answering IDNO ends the run with exit code 2 and starts nothing.
  const TSetupRun no = Run(setup.Bytes, "/exit=3", {IDNO});
  EXPECT_EQ(no.Boxes.size(), 1u) << "no error box after declining";
  EXPECT_EQ(no.ExitCode, 2u);
  EXPECT_TRUE(no.Report.empty());
  EXPECT_TRUE(no.TempBaseEntries.empty());

  // Without any language there is nothing to say, but the question is asked.
  TSetupSpec speechless;
  // With no language entry, both the caption and the text are empty, but the Yes/No question is
  // still asked.
  speechless.Languages.clear();
  const TSetupRun blank = Run(BuildTestSetup(speechless).Bytes, "/exit=3", {IDNO});
  ASSERT_EQ(blank.Boxes.size(), 1u);
  EXPECT_EQ(blank.Boxes[0].Text, "");
  EXPECT_EQ(blank.Boxes[0].Caption, "");
  EXPECT_EQ(blank.ExitCode, 2u);
}

// Only the low bit of StartupOptions suppresses the prompt: 0xFE prompts and 0xFF does not. /SP-
// and /spawnwnd= are matched without regard to case, while "/SP-X", "/SPAWNWND" without '=' and a
// bare "/SP" still prompt.
TEST_F(LoaderRun, WhatSuppressesThePrompt) {
  struct Case {
    uint8_t startupOptions;
    std::string tail;
    bool prompt;
  } cases[] = {
      {0, "/SP-", false},       {0, "/sp-", false},          {0, "x /spawnwnd=0", false},
      {0xFE, "", true},         {0xFF, "", false},           {1, "/SP", false},
      {0, "/SP-X", true},       {0, "/SPAWNWND", true},      {0, "/SP", true},
  };
  // A suppressed prompt lets the engine exit with 9; a prompt answered No gives 2.
  for (const Case& c : cases) {
    TSetupSpec wanted;
    wanted.StartupOptions = c.startupOptions;
    const TSetupRun run = Run(BuildTestSetup(wanted).Bytes, c.tail + " /exit=9", {IDNO});
    EXPECT_EQ(run.Boxes.size(), c.prompt ? 1u : 0u) << c.tail << " " << int(c.startupOptions);
    EXPECT_EQ(run.ExitCode, c.prompt ? 2u : 9u) << c.tail << " " << int(c.startupOptions);
    EXPECT_TRUE(run.TempBaseEntries.empty());
  }
}

TEST_F(LoaderRun, LangOptionChoosesTheLanguage) {
  const std::string bytes = BuildTestSetup({}).Bytes;
  struct Case {
    std::string tail, language;
  } cases[] = {{"", "en"}, {"/Lang=de", "de"}, {"/LANG=DE", "de"}, {"/Lang=de /Lang=en", "en"},
               {"/Lang=fr", "en"}, {"/Language=de", "en"}};
  for (const Case& c : cases) {
    const TSetupRun run = Run(bytes, c.tail, {IDNO});
    ASSERT_EQ(run.Boxes.size(), 1u) << c.tail;
    const TLanguageText& texts = ShippedLanguage(c.language);
    EXPECT_EQ(run.Boxes[0].Caption, Text(texts, MsgAppTitle)) << c.tail;
    EXPECT_EQ(run.Boxes[0].Text, SubstituteArgs(Text(texts, MsgStartupPrompt), {"Vell Test App"})) << c.tail;
    EXPECT_TRUE(run.TempBaseEntries.empty());
  }
}


// A language entry "de" only: a box in English with the system's caption
// shows that no language was loaded.
TSetupSpec GermanOnly() {
  TSetupSpec wanted;
  wanted.StartupOptions = 1;
  // German is the only entry, so any English text or system caption proves that no language had
  // been loaded yet.
  wanted.Languages = {ShippedLanguageSpec("de")};
  return wanted;
}

TEST_F(LoaderRun, ADamagedContainerIsReportedBeforeAnyLanguage) {
  const TBuiltSetup good = BuildTestSetup(GermanOnly());
  const TSetupLayout& layout = good.Layout;
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"table", good.Bytes}, {"short file", good.Bytes.substr(0, good.Bytes.size() - 1)},
      {"signature", good.Bytes}, {"block 1", good.Bytes},
  };
  // Flipping a bit of ContainerSize while keeping the old CRC makes the table's CRC check fail.
  cases[0].bytes[layout.TableOffset + 16] ^= 1;  // ContainerSize, under the old CRC
  // Byte 40 of the header is one of its zero bytes; setting it to 1 breaks the signature check.
  cases[2].bytes[layout.HeaderOffset + 40] = 1;  // one of the trailing zero bytes
  // Skipping 9 header bytes and the 4-byte CRC lands 20 bytes into block 1's data, so this damages
  // the compressed stream.
  cases[3].bytes[layout.Block1Offset + 9 + 4 + 20] ^= 0x40;
  for (const Case& c : cases) {
    const TSetupRun run = Run(c.bytes, "/exit=7");
    EXPECT_EQ(run.ExitCode, 1u) << c.name;
    ASSERT_EQ(run.Boxes.size(), 1u) << c.name;
    EXPECT_EQ(run.Boxes[0].Text, kBuiltInCorruptText) << c.name;
    // "Error" is the system's caption, because the container is checked before the German texts
    // are loaded.
    EXPECT_EQ(run.Boxes[0].Caption, "Error") << c.name << ": the system's caption";
    EXPECT_TRUE(run.Boxes[0].HasOk) << c.name;
    EXPECT_TRUE(run.Report.empty()) << c.name;
    EXPECT_TRUE(run.TempBaseEntries.empty()) << c.name;
  }
  // Bytes appended after the build change nothing.
  const TSetupRun longer = Run(good.Bytes + "appended", "/exit=7");
  EXPECT_EQ(longer.ExitCode, 7u);
  EXPECT_TRUE(longer.Boxes.empty());
}

TEST_F(LoaderRun, ADamagedEngineIsMessage149AfterTheCleanUp) {
  const TBuiltSetup good = BuildTestSetup(GermanOnly());
  TBuiltSetup flipped = good;
  // A flipped bit 1000 bytes into the engine stream has to be caught while the engine is being
  // unpacked.
  flipped.Bytes[good.Layout.EngineBlockOffset + 9 + 4 + 1000] ^= 0x08;
  TBuiltSetup crcMismatch = good;
  TLoaderOffsetTable table = good.Table;
  // Here the engine's bytes are intact and only the CRC recorded in the table is changed.
  table.EngineCRC32 ^= 0x10;
  RewriteOffsetTable(crcMismatch, table);

  const TLanguageText& de = ShippedLanguage("de");
  // In both cases the container and the German texts pass their checks, so the error appears in
  // German as message 149.
  for (const TBuiltSetup* setup : {&flipped, &crcMismatch}) {
    const TSetupRun run = Run(setup->Bytes, "/exit=7");
    EXPECT_EQ(run.ExitCode, 1u);
    ASSERT_EQ(run.Boxes.size(), 1u);
    EXPECT_EQ(run.Boxes[0].Text, Text(de, MsgDataCorrupt));
    EXPECT_EQ(run.Boxes[0].Caption, Text(de, MsgErrorCaption));
    EXPECT_EQ(run.Boxes[0].Note, "") << "file and directory were gone before the box";
    EXPECT_TRUE(run.Report.empty());
    EXPECT_TRUE(run.TempBaseEntries.empty());
  }
}

// 2 GiB - 1 is the largest engine size the loader takes, more than a 32-bit
// process can hold: the allocation fails inside the run-time's inline
// string code (a length error or std::bad_alloc, by language version), and
// the loader's error box must see it. A linker that drops the unwind data
// of the run-time's inline and template functions ends the process instead.
TEST_F(LoaderRun, AnEngineTooLargeForMemoryIsOutOfMemory) {
  TBuiltSetup setup = BuildTestSetup(GermanOnly());
  TLoaderOffsetTable table = setup.Table;
  // 0x7FFFFFFF is 2 GiB - 1, the largest engine size the loader accepts.
  table.EngineSize = 0x7FFFFFFFu;
  RewriteOffsetTable(setup, table);

  const TSetupRun run = Run(setup.Bytes, "/exit=7");
  EXPECT_EQ(run.ExitCode, 1u);
  ASSERT_EQ(run.Boxes.size(), 1u);
  // The text is the loader's built-in English, but the caption already comes from the German
  // texts.
  EXPECT_EQ(run.Boxes[0].Text, "Out of memory.");
  EXPECT_EQ(run.Boxes[0].Caption, Text(ShippedLanguage("de"), MsgErrorCaption));
  EXPECT_EQ(run.Boxes[0].Note, "") << "the directory was gone before the box";
  EXPECT_TRUE(run.Report.empty());
  EXPECT_TRUE(run.TempBaseEntries.empty()) << run.TempBaseEntries[0];
}

TEST_F(LoaderRun, AnEngineThatCannotStartIsMessage98) {
  TSetupSpec wanted = GermanOnly();
  // Twenty thousand 'x' bytes are not an executable, so starting the engine fails with
  // ERROR_BAD_EXE_FORMAT, which is reported through message 98.
  wanted.Engine = std::string(20000, 'x');
  const TSetupRun run = Run(BuildTestSetup(wanted).Bytes, "");
  EXPECT_EQ(run.ExitCode, 1u);
  ASSERT_EQ(run.Boxes.size(), 1u);
  const TLanguageText& de = ShippedLanguage("de");
  EXPECT_EQ(run.Boxes[0].Text, Win32FailureText(de, MsgTempExecFailed, ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(run.Boxes[0].Caption, Text(de, MsgErrorCaption));
  EXPECT_EQ(run.Boxes[0].Note, "");
  EXPECT_TRUE(run.TempBaseEntries.empty());
}


}  // namespace
}  // namespace vell::testing
