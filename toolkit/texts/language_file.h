#pragma once
// Translators' language files: UTF-8 text with a small header (Name,
// LangId, CodePage, optionally NativeName) and one line per message,
// `NNN=text`. The format is described in toolkit/texts/languages/README.md.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vell {

// A parsed language file, with its name and texts already in `CodePage`.
struct TLanguageText {
  std::string Name;
  uint32_t LangId = 0;
  uint32_t CodePage = 0;
  std::string NativeName;          // UTF-8, the language in its own words; may be empty
  std::vector<std::string> Texts;  // 207; unlisted messages are empty
};

// Parses the contents of a language file. Raises EBuildError
// "<sourceName>:<line>: <problem>" for the first fault, or
// "<sourceName>: <problem>" for a missing header field or message. Beside
// the format itself it holds the texts to what the loader does with them:
// each of the ten texts the loader shows is there and not empty, and uses
// only the arguments the loader passes to it (%1 in 47, 69 and 152; %1, %2
// and %3 in 96; none in the others); in every text a % begins %1 to %9 or
// %%, nothing else.
TLanguageText ParseLanguageText(std::string_view utf8, const std::string& sourceName);

// Reads and parses the file at `path`; raises EBuildError when it cannot
// be read.
TLanguageText ReadLanguageFile(const std::string& path);

}  // namespace vell
