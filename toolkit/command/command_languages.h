#pragma once
// The languages shipped with vellpack (share/vell/languages/*.txt), found
// by file name or by their Name, and language files read for a build.

#include <string>
#include <vector>

#include "toolkit/texts/language_file.h"

namespace vell {

struct TShippedLanguage {
  std::string Path;
  std::string Stem;     // the file name without .txt
  TLanguageText Text;   // when Error is empty
  std::string Error;    // why the file cannot be used
};

class TInputFile;

// Reads and parses a language file (a regular file of at most 1 MiB).
// Raises EBuildError naming the file, and for a fault in it the line.
TLanguageText ReadLanguageInput(TInputFile& file);
TLanguageText ReadLanguageInput(const std::string& path);

// Every *.txt of `folder`, parsed, in the order of their names. Raises
// EBuildError naming the folder when it cannot be read.
std::vector<TShippedLanguage> ReadShippedLanguages(const std::string& folder);

// The path of the shipped language in `folder` whose file name (without
// .txt) or Name is `name`, ignoring case: "pt-BR", "pt-br" and "PT-BR"
// find the same. Raises EBuildError naming the folder and listing what it
// holds when there is none.
std::string FindShippedLanguage(const std::string& folder, const std::string& name);

// A table of the languages: Name, LangId, code page and native name.
std::string ListLanguages(const std::vector<TShippedLanguage>& languages);

}  // namespace vell
