/*
 * Turns a setup header spec and its language specs into the byte records the loader reads. Each
 * record is a fixed count of strings, each written as a little-endian 32-bit length followed by
 * its bytes, and then a fixed-size tail of zeroes with a few fields set. BuildSetupRecords writes
 * the header record, which carries the language count, followed by one entry record per language
 * in vector order.
 */
#include "builder/record_writer.h"

#include "base/bytes.h"
#include "builder/build_error.h"

namespace vell {

namespace {

// Wire layouts; the loader's reader must agree.
constexpr uint32_t kHeaderStringCount = 30;
// The header tail is 188 bytes. The language count sits at offset 32, LangDetectMode at byte 172
// and StartupOptions at byte 182.
constexpr uint32_t kHeaderTailSize = 188;
constexpr uint32_t kEntryStringCount = 10;
// The entry tail is 25 bytes, with LangId at offset 0 and CodePage at offset 4.
constexpr uint32_t kEntryTailSize = 25;

}  // namespace

void AppendLoaderRecord(std::string& out, const std::vector<std::string>& strings, std::string_view tail) {
  for (const auto& s : strings) {
    // Each length must fit the 32-bit prefix with its top bit clear, so the largest allowed string
    // is 0x7FFFFFFF bytes.
    if (s.size() > 0x7FFFFFFFu) throw EBuildError("a record string is 2 GiB or longer");
    AppendU32LE(out, uint32_t(s.size()));
    out += s;
  }
  out.append(tail.data(), tail.size());
}

std::string SetupHeaderRecord(const TSetupHeaderSpec& header, uint32_t languageCount) {
  // Only string 0 is set, so each of the other 29 is written as four zero bytes. The record is 30
  // * 4 + title length + 188 bytes long.
  std::vector<std::string> strings(kHeaderStringCount);
  strings[0] = header.InstallTitle;
  std::string tail(kHeaderTailSize, '\0');
  PutU32LE(&tail[32], languageCount);
  // Both fields are written as a single byte each.
  tail[172] = char(header.LangDetectMode);
  tail[182] = char(header.StartupOptions);
  std::string out;
  AppendLoaderRecord(out, strings, tail);
  return out;
}

std::string LanguageEntryRecord(const TLanguageSpec& language) {
  std::vector<std::string> strings(kEntryStringCount);
  strings[0] = language.Name;
  // Only strings 0 (the name) and 6 (the message data) are filled; the other eight stay empty.
  strings[6] = language.MessageData;
  std::string tail(kEntryTailSize, '\0');
  PutU32LE(&tail[0], language.LangId);
  PutU32LE(&tail[4], language.CodePage);
  std::string out;
  AppendLoaderRecord(out, strings, tail);
  return out;
}

std::string BuildSetupRecords(const TSetupHeaderSpec& header, const std::vector<TLanguageSpec>& languages) {
  // The language count is written before the entries and comes from the same vector, so the two
  // always agree.
  std::string out = SetupHeaderRecord(header, uint32_t(languages.size()));
  for (const auto& language : languages) out += LanguageEntryRecord(language);
  return out;
}

}  // namespace vell
