/*
 * Locates, reads and tabulates language text files. ReadLanguageInput caps a file at 1 MiB before
 * ParseLanguageText sees it. ReadShippedLanguages runs it on every .txt file in a folder, keeps a
 * file that fails together with its error instead of stopping, and sorts the result by stem.
 * FindShippedLanguage searches that list by stem or by parsed Name with ASCII case folded, and
 * ListLanguages prints it as aligned columns, showing each broken file by its stem and error.
 */
#include "toolkit/command/command_languages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "toolkit/command/file_io.h"
#include "toolkit/command/utf8_path.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kLargestLanguageFile = 1 << 20;

// Only ASCII letters are folded; bytes of multibyte UTF-8 characters are left as they are, so "É"
// and "é" still differ.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// The number of characters of UTF-8 `text`, for lining up a table.
size_t Characters(const std::string& text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per
  // character: "né" is 3 bytes but 2 characters.
  return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

std::string Padded(const std::string& text, size_t width) {
  const size_t length = Characters(text);
  // Pads to `width` characters but always adds at least one blank, so an entry wider than its
  // column stays apart from the next. At width 4, "ab" gets 2 blanks and "abcdef" gets 1.
  return text + std::string(length < width ? width - length : 1, ' ');
}

}  // namespace

TLanguageText ReadLanguageInput(TInputFile& file) {
  return ParseLanguageText(file.ReadAll(kLargestLanguageFile, "is larger than 1 MiB; a language file is a few KiB"),
                           file.Path());
}

TLanguageText ReadLanguageInput(const std::string& path) {
  TInputFile file(path, "language file");
  return ReadLanguageInput(file);
}

std::vector<TShippedLanguage> ReadShippedLanguages(const std::string& folder) {
  std::error_code error;
  fs::directory_iterator entries(PathFromUtf8(folder), error);
  if (error) throw EBuildError("cannot read the languages folder " + folder + ": " + error.message());
  std::vector<TShippedLanguage> languages;
  for (const fs::directory_entry& e : entries) {
    // Only entries whose extension is exactly ".txt" are taken; every other entry is skipped.
    if (e.path().extension() != ".txt") continue;
    TShippedLanguage l;
    l.Path = Utf8FromPath(e.path());
    l.Stem = Utf8FromPath(e.path().stem());
    // A file that cannot be read or parsed stays in the list with its error, so the listing can
    // show it and a search can still match its stem.
    try {
      l.Text = ReadLanguageInput(l.Path);
    } catch (const EBuildError& fault) {
      l.Error = fault.what();
    }
    languages.push_back(std::move(l));
  }
  // Directory iteration order is unspecified; sorting by stem, byte by byte, gives the same list
  // on every run.
  std::sort(languages.begin(), languages.end(),
            [](const TShippedLanguage& a, const TShippedLanguage& b) { return a.Stem < b.Stem; });
  return languages;
}

std::string FindShippedLanguage(const std::string& folder, const std::string& name) {
  std::error_code error;
  if (!fs::is_directory(PathFromUtf8(folder), error))
    throw EBuildError("no language \"" + name + "\" is installed: there is no folder " + folder +
                      " (a language file is named by a path with a '/' or ending in .txt)");
  const std::vector<TShippedLanguage> shipped = ReadShippedLanguages(folder);
  const std::string wanted = Lower(name);
  for (const TShippedLanguage& l : shipped)
    if (Lower(l.Stem) == wanted || (l.Error.empty() && Lower(l.Text.Name) == wanted)) return l.Path;
  std::string known;
  for (const TShippedLanguage& l : shipped)
    known += (known.empty() ? "" : ", ") + (l.Error.empty() ? l.Text.Name : l.Stem);
  throw EBuildError("no language \"" + name + "\" is installed in " + folder +
                    (known.empty() ? std::string(" (it holds none)") : " (there are " + known + ")") +
                    "; a language file is named by a path with a '/' or ending in .txt");
}

std::string ListLanguages(const std::vector<TShippedLanguage>& languages) {
  // Starts at 4, the width of the NAME heading; each Name adds 2 for the gap. A longest Name of 5
  // characters gives a column 7 wide. Stems of failed files are not measured.
  size_t nameWidth = 4;
  for (const TShippedLanguage& l : languages) nameWidth = std::max(nameWidth, Characters(l.Text.Name) + 2);
  std::string out = Padded("NAME", nameWidth) + "LANGID  CODE PAGE  LANGUAGE\n";
  for (const TShippedLanguage& l : languages) {
    if (!l.Error.empty()) {
      out += Padded(l.Stem, nameWidth) + "cannot be used: " + l.Error + "\n";
      continue;
    }
    char langId[16];
    // The LangId is shown as at least four hex digits: 1046 shows as 0x0416.
    std::snprintf(langId, sizeof langId, "0x%04X", unsigned(l.Text.LangId));
    out += Padded(l.Text.Name, nameWidth) + Padded(langId, 8) + Padded(std::to_string(l.Text.CodePage), 11) +
           (l.Text.NativeName.empty() ? "-" : l.Text.NativeName) + "\n";
  }
  return out;
}

}  // namespace vell
