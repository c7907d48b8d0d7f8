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
};

// Reads and checks every input, builds the setup executable and writes it
// to OutputPath (whole or not at all). With a DepfilePath, then writes
// there a Make-style rule that names OutputPath as made from every file
// read, for a build system to know when to build again. Reports the layout
// on `out`. Raises EBuildError with a text for the user on any fault.
void RunBuildCommand(const TBuildCommand& command, std::ostream& out);

}  // namespace vell
