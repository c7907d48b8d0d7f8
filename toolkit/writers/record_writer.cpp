/*
 * Serializes the setup records that the loader reads. Every record is its strings, each as a
 * 32-bit little-endian length followed by its bytes, and then a fixed tail of raw bytes. The
 * header and language records start from the reader's own default record types, so unset strings
 * stay empty and unset tail bytes stay zero. BuildSetupRecords writes the header first, then one
 * entry per language in order.
 */
#include "toolkit/writers/record_writer.h"

#include "base/bytes.h"
#include "setupdata/setup_records.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/texts/message_writer.h"

namespace vell {

void AppendLoaderRecord(std::string& out, const std::vector<std::string>& strings, std::string_view tail) {
  for (const auto& s : strings) {
    if (s.size() > 0x7FFFFFFFu) throw EBuildError("a record string is 2 GiB or longer");
    AppendU32LE(out, uint32_t(s.size()));
    out += s;
  }
  out.append(tail.data(), tail.size());
}

std::string SetupHeaderRecord(const TSetupHeaderInput& header, uint32_t languageCount) {
  // The reader's empty record gives the layout: every string, every tail byte.
  TSetupInfoHeader record;
  record.Strings[0] = header.InstallTitle;
  // This count has to match the number of entries that BuildSetupRecords appends after the header.
  PutU32LE(&record.Tail[32], languageCount);
  record.Tail[172] = char(header.LangDetectMode);
  record.Tail[182] = char(header.StartupOptions);
  std::string out;
  AppendLoaderRecord(out, record.Strings, record.Tail);
  return out;
}

std::string LanguageEntryRecord(const TLanguageInput& language) {
  TSetupLanguageEntry record;
  record.Strings[0] = language.Name;
  // The packed message data travels as a string of the entry, so the 2 GiB limit of
  // AppendLoaderRecord applies to it as well.
  record.Strings[6] = language.MessageData;
  PutU32LE(&record.Tail[0], language.LangId);
  PutU32LE(&record.Tail[4], language.CodePage);
  std::string out;
  AppendLoaderRecord(out, record.Strings, record.Tail);
  return out;
}

TLanguageInput MakeLanguageInput(const TLanguageText& language) {
  // BuildMessageData raises EBuildError unless Texts holds exactly 207 texts with no NUL bytes.
  return TLanguageInput{language.Name, language.LangId, language.CodePage, BuildMessageData(language.Texts)};
}

std::string BuildSetupRecords(const TSetupHeaderInput& header, const std::vector<TLanguageInput>& languages) {
  std::string out = SetupHeaderRecord(header, uint32_t(languages.size()));
  for (const auto& language : languages) out += LanguageEntryRecord(language);
  return out;
}

}  // namespace vell
