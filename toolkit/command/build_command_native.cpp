/*
 * Builds a setup executable wholly in memory. The loader and engine are read and checked first,
 * then the title is encoded and each language file is read and turned into records, and the
 * optional file data and block 2 are read last. BuildSetup lays all of this out as one byte
 * string, which WriteFileReplacing stores at the output path before a summary of the layout is
 * printed. Every fault surfaces as EBuildError, its text prefixed with the input or option it
 * concerns.
 */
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

// An empty path means the input was not given, and it yields empty content instead of a read.
std::string ReadOptional(const std::string& path, const std::string& what) {
  return path.empty() ? std::string() : ReadInputFile(path, what);
}

}  // namespace

void RunBuildCommand(const TBuildCommand& command, std::ostream& out) {
  if (command.LanguagePaths.empty()) throw EBuildError("at least one language is needed");
  if (command.LangDetectMode > 2) throw EBuildError("the language detection mode is 0, 1 or 2");

  // The offset table resource is looked up only to reject a loader without one; the result is not
  // kept.
  const std::string loader = ReadInputFile(command.LoaderPath, "loader");
  try {
    FindOffsetTableResource(loader);
  } catch (const EBuildError& e) {
    throw EBuildError("loader " + command.LoaderPath + ": " + e.what());
  }
  const std::string engine = ReadInputFile(command.EnginePath, "setup engine");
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
  // Names are compared byte by byte here, so "pt-BR" and "pt-br" count as two different languages.
  std::set<std::string> names;
  for (const std::string& path : command.LanguagePaths) {
    // Each file is parsed before its name is checked, so a file that fails to parse is reported
    // before any duplicate.
    const TLanguageText text = ReadLanguageFile(path);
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

  // Both optional blocks are read only after every language has been accepted.
  const std::string fileData = ReadOptional(command.FileDataPath, "file data");
  const std::string block2 = ReadOptional(command.Block2Path, "block 2 content");
  const std::string block1 = BuildSetupRecords(header, languages);
  const TBuiltSetup setup = BuildSetup({loader, engine, fileData, block1, block2, {}});
  // This is the first write in the function, so any error raised above leaves the output path as
  // it was.
  WriteFileReplacing(command.OutputPath, setup.Bytes);

  const TSetupLayout& l = setup.Layout;
  // Each region's size is the distance between neighbouring offsets. For example, FileDataOffset
  // 3000 and HeaderOffset 5000 report 2000 bytes of file data at 3000.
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
