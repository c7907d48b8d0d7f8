#pragma once
// `vellpack build`: a setup executable from the loader, the engine, the
// header options and the languages' text files.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace vell {

struct TBuildCommand {
  std::string LoaderPath;
  std::string EnginePath;
  std::string OutputPath;
  std::string Title;               // UTF-8, stored in TitleCodePage
  uint32_t TitleCodePage = 0;      // 0: ASCII only
  bool StartupPrompt = true;       // off sets SkipStartupPrompt
  uint8_t LangDetectMode = 0;      // 0 UI language, 1 user locale, 2 none
  std::vector<std::string> LanguagePaths;
  std::string FileDataPath;        // optional
  std::string Block2Path;          // optional
  std::string DepfilePath;         // optional: where the inputs are listed
  bool Quiet = false;              // no summary
  bool Verbose = false;            // the inputs and the time in the summary
  bool ShowProgress = false;       // stderr is a terminal
  bool WarningsAsErrors = false;   // a warning fails the build, nothing written
};

// A title longer than this does not fit one line of a message box.
constexpr size_t kLongestTitleOnOneLine = 100;

struct TLanguageInput;

// What may not work as meant in a setup the loader accepts: a title with
// a control character, or blanks at its ends or only blanks; a title too
// long for one line, a title code page no language uses, setup data
// beyond 2 GiB (at `headerOffset`), whose offset the setup engine receives
// as a negative number. The title is valid UTF-8.
std::vector<std::string> SetupWarnings(const TBuildCommand& command, const std::vector<TLanguageInput>& languages,
                                       uint64_t headerOffset);

// Checks every input, then writes the setup executable to OutputPath
// (whole or not at all), streaming the large inputs. With a DepfilePath,
// also writes there a Make-style rule that names OutputPath as made from
// every file read, for a build system to know when to build again; the
// two are renamed into place together, once both are whole. The summary
// goes to `out`, which must take it before anything is renamed; warnings
// and progress to `err`. Raises EBuildError with a text for the user on
// any fault, and with WarningsAsErrors on any warning, writing nothing.
void RunBuildCommand(const TBuildCommand& command, std::ostream& out, std::ostream& err);

}  // namespace vell
