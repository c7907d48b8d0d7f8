#pragma once
// Message data and setup records for the readers' tests, written here from
// the wire form rather than with the toolkit's writers, so that a fault the
// writers and the readers share cannot hide itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "container/crc32.h"

namespace vell::testdata {

// Message data of `texts` (207 for a real language): the 64-byte
// signature (its text, then NULs), the count, the whole size and its
// complement, the CRC of the texts, then each text with its NUL.
inline std::string MessageData(const std::vector<std::string>& texts) {
  std::string body;
  for (const std::string& text : texts) body.append(text).push_back('\0');
  std::string signature = "Vell Setup Messages (5.1.11)";
  signature.resize(64, '\0');
  std::string out = signature;
  AppendU32LE(out, uint32_t(texts.size()));
  AppendU32LE(out, uint32_t(80 + body.size()));
  AppendU32LE(out, ~uint32_t(80 + body.size()));
  AppendU32LE(out, Crc32Of(body.data(), body.size()));
  return out + body;
}

// One record: each string behind its 32-bit length, then the raw tail.
inline void AppendRecord(std::string& out, const std::vector<std::string>& strings, std::string_view tail) {
  for (const std::string& s : strings) {
    AppendU32LE(out, uint32_t(s.size()));
    out += s;
  }
  out.append(tail);
}

struct THeaderFixture {
  std::string Title;
  uint8_t LangDetectMode = 0;
  uint8_t StartupOptions = 0;
};

struct TLanguageFixture {
  std::string Name;
  uint32_t LangId = 0;
  uint32_t CodePage = 0;
  std::string MessageData;
};

// The setup header: 30 strings, the title first, and a 188-byte tail with
// the language count at 32, the detection mode at 172 and the startup
// options at 182.
inline std::string HeaderRecord(const THeaderFixture& header, uint32_t languageCount) {
  std::vector<std::string> strings(30);
  strings[0] = header.Title;
  std::string tail(188, '\0');
  PutU32LE(&tail[32], languageCount);
  tail[172] = char(header.LangDetectMode);
  tail[182] = char(header.StartupOptions);
  std::string out;
  AppendRecord(out, strings, tail);
  return out;
}

// A language entry: 10 strings, the name first and the message data 7th,
// and a 25-byte tail that begins with the LangId and the code page.
inline std::string LanguageRecord(const TLanguageFixture& language) {
  std::vector<std::string> strings(10);
  strings[0] = language.Name;
  strings[6] = language.MessageData;
  std::string tail(25, '\0');
  PutU32LE(&tail[0], language.LangId);
  PutU32LE(&tail[4], language.CodePage);
  std::string out;
  AppendRecord(out, strings, tail);
  return out;
}

// The records at the start of block 1: the header, then the entries.
inline std::string SetupRecords(const THeaderFixture& header, const std::vector<TLanguageFixture>& languages) {
  std::string out = HeaderRecord(header, uint32_t(languages.size()));
  for (const TLanguageFixture& language : languages) out += LanguageRecord(language);
  return out;
}

}  // namespace vell::testdata
