// The JSON report read back with an independent parser and held against the
// text report of the same findings.
#include "toolkit/inspector/inspect_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "toolkit/inspector/damaged_setups_fixture.h"
#include "toolkit/pe/pe_image_fixture.h"
#include "toolkit/writers/setup_fixture.h"

namespace vell {
namespace {

using nlohmann::json;

// The check lines of the text report, as they stand.
std::vector<std::string> TextCheckLines(const std::string& text) {
  // Keeps the lines that begin with one of the three outcome words at a two-space indent, and
  // strips that indent, so "  FAIL  x" becomes "FAIL  x". The four-space text listings and the CRC
  // line match no prefix and are left out.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    for (const char* prefix : {"  pass  ", "  FAIL  ", "  not reached  "})
      if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(2));
  return lines;
}

// The same lines rebuilt from the JSON checks.
std::vector<std::string> JsonCheckLines(const json& doc) {
  std::vector<std::string> lines;
  // Each JSON check is rebuilt in text form. "fail" is upper-cased and any other result word is
  // used as it stands, so the lists agree only if the JSON spells "pass" and "not reached" as the
  // text does. Offset and detail are appended only when present, as the text writer does.
  for (const json& c : doc["checks"]) {
    const std::string result = c["result"];
    std::string line = (result == "fail" ? "FAIL" : result) + "  " + c["name"].get<std::string>();
    if (!c["offset"].is_null()) line += " (offset " + std::to_string(c["offset"].get<uint64_t>()) + ")";
    if (!c["detail"].get<std::string>().empty()) line += ": " + c["detail"].get<std::string>();
    lines.push_back(line);
  }
  return lines;
}

// Returns the value of the four-space-indented field `label`, without its padding. "
// ContainerSize      4096" gives "4096", and a report without the field gives an empty string.
std::string TextField(const std::string& text, const std::string& label) {
  const size_t at = text.find("    " + label);
  if (at == std::string::npos) return "";
  const size_t value = text.find_first_not_of(' ', at + 4 + label.size());
  return text.substr(value, text.find('\n', value) - value);
}

// Inspects `bytes` once and holds the JSON of that report against its text: file, size and
// version, the check lines, the verdict, the offset table, the install title, each language line
// and text count, and whether the engine and trailer sections exist.
void ExpectJsonAgreesWithText(const std::string& bytes) {
  const TInspectReport r = InspectSetup(bytes);
  const json doc = json::parse(RenderInspectJson(r, "setup.exe"));
  EXPECT_EQ(doc["file"], "setup.exe");
  EXPECT_EQ(doc["size"], bytes.size());
  EXPECT_EQ(doc["vellpack_version"], VELL_VERSION);
  EXPECT_EQ(JsonCheckLines(doc), TextCheckLines(r.Text)) << r.Text;

  const json& verdict = doc["verdict"];
  EXPECT_EQ(verdict["accepted"], r.Text.find("verdict: the loader accepts this file") != std::string::npos);
  // A rejection must name the same first failing check and offset as the text verdict line, and
  // that line must end right after them.
  if (!verdict["accepted"]) {
    std::string expected = "verdict: the loader rejects this file: " + verdict["first_failure"].get<std::string>() + " fails";
    if (!verdict["offset"].is_null()) expected += " at offset " + std::to_string(verdict["offset"].get<uint64_t>());
    EXPECT_NE(r.Text.find(expected + "\n"), std::string::npos) << expected << "\n" << r.Text;
  }

  if (doc["offset_table"].is_null()) {
    EXPECT_EQ(TextField(r.Text, "ContainerSize"), "");
  } else {
    EXPECT_EQ(std::to_string(doc["offset_table"]["container_size"].get<uint64_t>()),
              TextField(r.Text, "ContainerSize"));
  }
  if (!doc["header"].is_null()) {
    EXPECT_EQ("\"" + doc["header"]["install_title"].get<std::string>() + "\"", TextField(r.Text, "InstallTitle"));
  }
  for (size_t i = 0; i < doc["languages"].size(); ++i) {
    const json& l = doc["languages"][i];
    const std::string name = "messages \"" + l["name"].get<std::string>() + "\"";
    // Rebuilds the language line printed under the setup header, with the id as four upper-case
    // hex digits (0x0407 for the fixture's language 1), and requires it in the text.
    char entry[128];
    std::snprintf(entry, sizeof entry, "language %zu: LangName \"%s\", LangId 0x%04X, CodePage %u, MessageData %zu",
                  i, l["name"].get<std::string>().c_str(), l["lang_id"].get<unsigned>(),
                  l["code_page"].get<unsigned>(), l["message_data_size"].get<size_t>());
    EXPECT_NE(r.Text.find(entry), std::string::npos) << entry << "\n" << r.Text;
    // Only a language whose texts loaded has a pass line. Its JSON must hold all 207 texts, and
    // the line must give the same non-empty count and begin the same prompt.
    if (l["texts_loaded"]) {
      EXPECT_EQ(l["texts"].size(), 207u);
      const auto nonEmpty = std::count_if(l["texts"].begin(), l["texts"].end(),
                                          [](const nlohmann::json& t) { return !t.get<std::string>().empty(); });
      EXPECT_NE(r.Text.find("pass  " + name + ": 207 texts, " + std::to_string(nonEmpty) + " non-empty; prompt \"" +
                            l["startup_prompt"].get<std::string>()),
                std::string::npos)
          << r.Text;
    }
  }
  // The engine section exists exactly when the text prints the CRC line, and the after_container
  // section exactly when the trailer heading is printed.
  EXPECT_EQ(doc["engine"].is_null(), r.Text.find("CRC-32 as stored") == std::string::npos);
  EXPECT_EQ(doc["after_container"].is_null(), r.Text.find("after the container") == std::string::npos);
}

// Compares the sound setup, each damaged copy from DamagedSetups, and finally a setup whose
// language 1 message data differs in the lowest bit of byte 100. Damaged reports are thus compared
// as well as the passing one.
TEST(InspectJson, AgreesWithTheTextReportOnDamagedSetups) {
  TSetupFixture fixture;
  const TBuiltSetup s = fixture.Build();
  {
    SCOPED_TRACE("sound");
    ExpectJsonAgreesWithText(s.Bytes);
  }
  for (const TDamagedSetup& c : DamagedSetups(s)) {
    SCOPED_TRACE(c.What);
    std::string bytes = s.Bytes;
    c.Damage(bytes);
    ExpectJsonAgreesWithText(bytes);
  }
  fixture.Languages[1].MessageData[100] ^= 1;
  SCOPED_TRACE("German message data");
  ExpectJsonAgreesWithText(fixture.Build().Bytes);
}

TEST(InspectJson, ReportsTheFindings) {
  TSetupFixture fixture;
  fixture.Header.InstallTitle = "Caf\xE9 \"1\"";
  const TBuiltSetup s = fixture.Build();
  // The appended bytes lie after the container, which ends where the built setup ends.
  std::string bytes = s.Bytes + std::string(8, '\0') + std::string(100, 'C');
  // Points the certificate-table entry of the PE data directory at the 100 bytes of 'C'. That
  // entry is index 4, at 8 bytes per entry, after the 4-byte signature, the 20-byte file header
  // and 96 bytes of optional header. The trailer is then 8 + 100 = 108 bytes, with the certificate
  // wholly past the container.
  char* entry = &bytes[TPeImageFixture::kPeOffset + 24 + 96 + 4 * 8];
  PutU32LE(entry, uint32_t(s.Bytes.size() + 8));
  PutU32LE(entry + 4, 100);

  const json doc = json::parse(RenderInspectJson(InspectSetup(bytes), "setup.exe"));
  EXPECT_EQ(doc["offset_table"]["offset"], s.Layout.TableOffset);
  EXPECT_EQ(doc["offset_table"]["engine_crc32"], s.Table.EngineCRC32);
  // The title keeps its quotes and shows byte E9 escaped as \xE9. JSON escapes that in turn, and
  // language 0's prompt shows the title the same way.
  EXPECT_EQ(doc["header"]["install_title"], "Caf\\xE9 \"1\"");
  EXPECT_EQ(doc["header"]["startup_prompt"], true);
  ASSERT_EQ(doc["languages"].size(), 2u);
  EXPECT_EQ(doc["languages"][1]["name"], "de");
  EXPECT_EQ(doc["languages"][1]["lang_id"], 0x0407);
  EXPECT_EQ(doc["languages"][1]["code_page"], 1252);
  EXPECT_EQ(doc["languages"][1]["texts"][5], "de text 5");
  EXPECT_EQ(doc["languages"][0]["startup_prompt"], "This will install Caf\\xE9 \"1\". Do you wish to continue?");
  const std::vector<std::string> blocks = {"block 1", "block 2", "engine block"};
  ASSERT_EQ(doc["blocks"].size(), 3u);
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(doc["blocks"][i]["name"], blocks[i]);
    EXPECT_EQ(doc["blocks"][i]["sound"], true);
  }
  EXPECT_EQ(doc["blocks"][2]["offset"], s.Layout.EngineBlockOffset);
  EXPECT_EQ(doc["engine"]["size"], fixture.Engine.size());
  EXPECT_EQ(doc["after_container"]["offset"], s.Layout.ContainerSize);
  EXPECT_EQ(doc["after_container"]["size"], 108);
  EXPECT_EQ(doc["after_container"]["signature"]["offset"], s.Bytes.size() + 8);
  EXPECT_EQ(doc["after_container"]["signature"]["size"], 100);
  EXPECT_EQ(doc["after_container"]["signature"]["part_of_setup_data"], false);
  EXPECT_EQ(doc["verdict"]["accepted"], true);
  EXPECT_TRUE(doc["verdict"]["first_failure"].is_null());
}

// A text that the report cannot give exactly, because it has no code page
// of its own or holds a byte that starts no character of its code page, is
// also given as the stored bytes in hex.
TEST(InspectJson, GivesInexactTextsInHexToo) {
  TSetupFixture fixture;
  fixture.Header.InstallTitle = "Caf\xE9";
  std::vector<std::string> german = FixtureTexts("de");
  german[5] = "bad \x81";  // unassigned in 1252
  fixture.Languages[1].MessageData = BuildMessageData(german);
  const json doc = json::parse(RenderInspectJson(InspectSetup(fixture.Build().Bytes), "s\xFF.exe"));
  // Byte FF is not UTF-8, so the name comes back with U+FFFD and its raw bytes are given in
  // file_hex.
  EXPECT_EQ(doc["file"], "s\xEF\xBF\xBD.exe");
  EXPECT_EQ(doc["file_hex"], "73ff2e657865");
  EXPECT_EQ(doc["offset_table"]["magic_hex"], "72446c507453cde6d77b0b2a");
  // The title is given escaped with a hex copy. Language 0 gets a hex copy of its prompt, but none
  // of its name, and an empty texts_hex.
  EXPECT_EQ(doc["header"]["install_title"], "Caf\\xE9");
  EXPECT_EQ(doc["header"]["install_title_hex"], "436166e9");
  const json& en = doc["languages"][0];
  EXPECT_TRUE(en["name_hex"].is_null());
  EXPECT_EQ(en["startup_prompt_hex"].get<std::string>().substr(0, 8), "54686973");  // "This"
  EXPECT_EQ(en["texts_hex"], json::object());
  // In code page 1252 byte E9 is a character, so language 1's prompt decodes the title exactly and
  // needs no hex. Only text 5 becomes U+FFFD, and it is listed in texts_hex under its index.
  const json& de = doc["languages"][1];
  EXPECT_EQ(de["startup_prompt"], "This will install Caf\xC3\xA9. Do you wish to continue?");
  EXPECT_TRUE(de["startup_prompt_hex"].is_null());
  EXPECT_EQ(de["texts"][5], "bad \xEF\xBF\xBD");
  EXPECT_EQ(de["texts_hex"], json({{"5", "6261642081"}}));
}

TEST(InspectJson, StringsAreEscapedAndAlwaysValid) {
  // Each case pairs an input with what a JSON reader must get back. The control-character input
  // gives its length so that its embedded NUL is kept.
  const struct {
    std::string in;
    std::string decoded;  // what a JSON reader makes of the output
  } cases[] = {
      {"plain", "plain"},
      {"quote \" backslash \\ slash /", "quote \" backslash \\ slash /"},
      {std::string("nul \0 tab \t newline \n bell \x07 escape \x1B del \x7F", 40),
       std::string("nul \0 tab \t newline \n bell \x07 escape \x1B del \x7F", 40)},
      {"UTF-8 \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "UTF-8 \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"Latin-1 \xE9.", "Latin-1 \xEF\xBF\xBD."},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"too high \xF4\x90\x80\x80", "too high \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // Every byte of an invalid sequence becomes its own U+FFFD: a cut three-byte sequence gives two,
  // an overlong pair two, an encoded surrogate three and a code point above U+10FFFF four.
  for (const auto& c : cases) {
    const std::string out = JsonString(c.in);
    SCOPED_TRACE(out);
    EXPECT_EQ(json::parse(out).get<std::string>(), c.decoded);
  }
}

}  // namespace
}  // namespace vell
