#pragma once
// The writing side of the setup records at the start of block 1: the
// setup header and one entry per language, in the loader's wire form.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/texts/language_file.h"

namespace vell {

// The header fields the loader reads; every other field is written empty
// or zero.
struct TSetupHeaderInput {
  std::string InstallTitle;
  uint8_t LangDetectMode = 0;  // 0 UI language, 1 user default, 2+ none
  uint8_t StartupOptions = 0;  // bit 0: no startup prompt
};

// One language; strings are bytes in the language's code page.
struct TLanguageInput {
  std::string Name;
  uint32_t LangId = 0;
  uint32_t CodePage = 0;  // 0: any
  std::string MessageData;
};

// Appends one record: each string as a 32-bit length and its bytes, then
// the tail. Raises EBuildError for a string of 2 GiB or more.
void AppendLoaderRecord(std::string& out, const std::vector<std::string>& strings, std::string_view tail);

// The header record announcing `languageCount` entries.
std::string SetupHeaderRecord(const TSetupHeaderInput& header, uint32_t languageCount);
std::string LanguageEntryRecord(const TLanguageInput& language);

// The entry of a parsed language file, its texts packed as message data.
TLanguageInput MakeLanguageInput(const TLanguageText& language);

// The records part of block 1's content: the header, then the entries.
std::string BuildSetupRecords(const TSetupHeaderInput& header, const std::vector<TLanguageInput>& languages);

}  // namespace vell
