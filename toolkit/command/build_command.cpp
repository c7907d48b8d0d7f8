#include "toolkit/command/build_command.h"

#include <ostream>
#include <set>

#include "toolkit/command/file_io.h"
#include "toolkit/pe/build_error.h"
#include "toolkit/pe/pe_resources.h"
#include "toolkit/texts/ansi_encoding.h"
#include "toolkit/texts/language_file.h"
#include "toolkit/writers/record_writer.h"
#include "toolkit/writers/setup_builder.h"

namespace vell {
namespace {

// `path` as a word of a Make rule: a space or a '#' would end the word or
// the line, and a '$' starts a variable.
std::string DepfileWord(const std::string& path) {
  std::string word;
  for (const char c : path) {
    if (c == ' ' || c == '#') word += '\\';
    if (c == '$') word += '$';
    word += c;
  }
  return word;
}

std::string Depfile(const std::string& output, const std::vector<std::string>& inputs) {
  std::string rule = DepfileWord(output) + ":";
  for (const std::string& input : inputs) rule += " \\\n  " + DepfileWord(input);
  return rule + "\n";
}

}  // namespace

void RunBuildCommand(const TBuildCommand& command, std::ostream& out) {
  if (command.LanguagePaths.empty()) throw EBuildError("at least one language is needed");
  if (command.LangDetectMode > 2) throw EBuildError("the language detection mode is 0, 1 or 2");

  // Every file read, for the same-file check and the depfile.
  std::vector<std::string> inputs;
  auto read = [&inputs](const std::string& path, const std::string& what) {
    inputs.push_back(path);
    return ReadInputFile(path, what);
  };
  auto readOptional = [&read](const std::string& path, const std::string& what) {
    return path.empty() ? std::string() : read(path, what);
  };

  const std::string loader = read(command.LoaderPath, "loader");
  try {
    FindOffsetTableResource(loader);
  } catch (const EBuildError& e) {
    throw EBuildError("loader " + command.LoaderPath + ": " + e.what());
  }
  const std::string engine = read(command.EnginePath, "setup engine");
  try {
    CheckPe32Image(engine);
  } catch (const EBuildError& e) {
    throw EBuildError("setup engine " + command.EnginePath + ": " + e.what());
  }

  TSetupHeaderInput header;
  try {
    header.InstallTitle = EncodeAnsi(command.Title, command.TitleCodePage);
  } catch (const EBuildError& e) {
    throw EBuildError(std::string("title: ") + e.what() + " (see --title-code-page)");
  }
  header.LangDetectMode = command.LangDetectMode;
  header.StartupOptions = command.StartupPrompt ? 0 : 1;

  std::vector<TLanguageInput> languages;
  std::set<std::string> names;
  for (const std::string& path : command.LanguagePaths) {
    const TLanguageText text = ParseLanguageText(read(path, "language file"), path);
    // The loader takes the first entry of a name; a second one could never
    // be chosen.
    if (!names.insert(text.Name).second)
      throw EBuildError(path + ": language \"" + text.Name + "\" is given twice");
    try {
      languages.push_back(MakeLanguageInput(text));
    } catch (const EBuildError& e) {
      throw EBuildError(path + ": " + e.what());
    }
  }

  const std::string fileData = readOptional(command.FileDataPath, "file data");
  const std::string block2 = readOptional(command.Block2Path, "block 2 content");
  const std::string block1 = BuildSetupRecords(header, languages);
  const TBuiltSetup setup = BuildSetup({loader, engine, fileData, block1, block2, {}});
  WriteFileReplacing(command.OutputPath, setup.Bytes, inputs);
  if (!command.DepfilePath.empty()) {
    // Neither an input nor the setup just written may be lost to it.
    std::vector<std::string> kept = inputs;
    kept.push_back(command.OutputPath);
    WriteFileReplacing(command.DepfilePath, Depfile(command.OutputPath, inputs), kept);
  }

  const TSetupLayout& l = setup.Layout;
  out << "wrote " << command.OutputPath << ": " << setup.Bytes.size() << " bytes\n"
      << "  loader image   " << l.FileDataOffset << " bytes, offset table at " << l.TableOffset << "\n"
      << "  file data      " << l.HeaderOffset - l.FileDataOffset << " bytes at " << l.FileDataOffset << "\n"
      << "  header region  " << l.EngineBlockOffset - l.HeaderOffset << " bytes at " << l.HeaderOffset
      << " (block 1 " << l.Block2Offset - l.Block1Offset << ", block 2 " << l.EngineBlockOffset - l.Block2Offset
      << ")\n"
      << "  engine block   " << l.ContainerSize - l.EngineBlockOffset << " bytes at " << l.EngineBlockOffset
      << " (" << engine.size() << " bytes unpacked)\n"
      << "  languages      " << languages.size() << "\n";
}

}  // namespace vell
