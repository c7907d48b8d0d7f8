#include "toolkit/command/build_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include "base/exceptions.h"
#include "container/block_reader.h"
#include "setupdata/language.h"
#include "toolkit/command/command_languages.h"
#include "toolkit/command/command_output.h"
#include "toolkit/command/command_progress.h"
#include "toolkit/command/depfile.h"
#include "toolkit/command/file_io.h"
#include "toolkit/command/standard_streams.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/pe/pe_image_checks.h"
#include "toolkit/texts/ansi_encoding.h"
#include "toolkit/texts/language_file.h"
#include "toolkit/texts/utf8.h"
#include "toolkit/writers/record_writer.h"
#include "toolkit/writers/setup_builder.h"

namespace vell {
namespace {

// The engine runs as a 32-bit process and the loader converts it in one
// buffer of a signed 32-bit size.
constexpr uint64_t kLargestEngine = 0x7FFFFFFF;
// The loader is a small program; this only keeps a wrong file from being
// read whole.
constexpr uint64_t kLargestLoader = 64 << 20;
// The setup engine receives the header offset as a signed 32-bit number.
constexpr uint64_t kLargestSignedOffset = 0x7FFFFFFF;

// Runs `check` on an input, naming the input in its error (a read fault
// names it already).
template <typename F>
auto Checked(const TInputFile& file, F check) {
  try {
    return check();
  } catch (const EFileError& e) {
    throw EBuildError(e.what());
  } catch (const std::exception& e) {
    throw EBuildError(file.Named() + ": " + e.what());
  }
}

size_t CharacterCount(const std::string& utf8) {
  size_t n = 0;
  for (const char c : utf8) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

bool IsBlank(uint32_t c) { return c == 0x20 || c == 0xA0 || c == 0x3000; }

// What may read wrong in the prompt's one line: control characters, and
// blanks where the eye does not see them. The title is valid UTF-8.
void AddTitleWarnings(const std::string& title, std::vector<std::string>& warnings) {
  std::vector<uint32_t> chars;
  for (size_t at = 0; at < title.size();) {
    const TUtf8Char c = DecodeUtf8At(title, at);
    chars.push_back(c.CodePoint);
    at += c.Length ? c.Length : 1;
  }
  for (const uint32_t c : chars) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
      warnings.push_back(std::string("the title holds a control character (") + code +
                         "), which the startup prompt shows as it is");
      break;
    }
  }
  if (!chars.empty() && std::all_of(chars.begin(), chars.end(), IsBlank))
    warnings.push_back("the title is only blanks; the startup prompt names nothing");
  else if (!chars.empty() && (IsBlank(chars.front()) || IsBlank(chars.back())))
    warnings.push_back("the title begins or ends with a blank");
}

void WriteSummary(const TBuildCommand& c, const TWrittenSetup& setup, size_t engineSize, size_t languageCount,
                  const std::vector<const TInputFile*>& inputs, const std::string& target,
                  std::chrono::steady_clock::time_point started, std::ostream& out) {
  const TSetupLayout& l = setup.Layout;
  out << "wrote " << c.OutputPath << ": " << l.ContainerSize << " bytes\n"
      << "  loader image   " << l.FileDataOffset << " bytes, offset table at " << l.TableOffset << "\n"
      << "  file data      " << l.HeaderOffset - l.FileDataOffset << " bytes at " << l.FileDataOffset << "\n"
      << "  header region  " << l.EngineBlockOffset - l.HeaderOffset << " bytes at " << l.HeaderOffset
      << " (block 1 " << l.Block2Offset - l.Block1Offset << ", block 2 " << l.EngineBlockOffset - l.Block2Offset
      << ")\n"
      << "  engine block   " << l.ContainerSize - l.EngineBlockOffset << " bytes at " << l.EngineBlockOffset
      << " (" << engineSize << " bytes unpacked)\n"
      << "  languages      " << languageCount << "\n";
  if (!c.Verbose) return;
  if (target != c.OutputPath) out << "  written to     " << target << "\n";
  for (const TInputFile* input : inputs)
    out << "  read " << input->What() << " " << input->Path() << " (" << input->Size() << " bytes)\n";
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  out << "  took " << seconds << " s\n";
}

}  // namespace

std::vector<std::string> SetupWarnings(const TBuildCommand& c, const std::vector<TLanguageInput>& languages,
                                       uint64_t headerOffset) {
  std::vector<std::string> warnings;
  AddTitleWarnings(c.Title, warnings);
  const size_t length = CharacterCount(c.Title);
  if (length > kLongestTitleOnOneLine)
    warnings.push_back("the title is " + std::to_string(length) + " characters long; the startup prompt shows about " +
                       std::to_string(kLongestTitleOnOneLine) + " in one line");
  const bool titleCodePageUsed =
      c.TitleCodePage == 0 || std::any_of(languages.begin(), languages.end(),
                                          [&](const TLanguageInput& l) { return l.CodePage == c.TitleCodePage; });
  if (!titleCodePageUsed)
    warnings.push_back("no language of this setup uses code page " + std::to_string(c.TitleCodePage) +
                       ", the title's; the title reads right only on systems of that code page");
  if (headerOffset > kLargestSignedOffset)
    warnings.push_back("the setup data begins at offset " + std::to_string(headerOffset) +
                       ", beyond 2 GiB; the setup engine receives the header offset as a negative number");
  return warnings;
}

void RunBuildCommand(const TBuildCommand& c, std::ostream& out, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  if (c.LanguagePaths.empty()) throw EBuildError("at least one language is needed");
  if (c.LangDetectMode > 2) throw EBuildError("the language detection mode is 0, 1 or 2");

  // Every input is opened first: its size, kind and identity come from the
  // open file, and nothing large is read before the sizes are known to fit.
  TInputFile loaderFile(c.LoaderPath, "loader");
  TInputFile engineFile(c.EnginePath, "setup engine");
  std::unique_ptr<TInputFile> fileDataFile, block2File;
  if (!c.FileDataPath.empty()) fileDataFile = std::make_unique<TInputFile>(c.FileDataPath, "file data");
  if (!c.Block2Path.empty()) block2File = std::make_unique<TInputFile>(c.Block2Path, "block 2 content");
  std::vector<std::unique_ptr<TInputFile>> languageFiles;
  for (const std::string& path : c.LanguagePaths)
    languageFiles.push_back(std::make_unique<TInputFile>(path, "language file"));
  // In the order of the command line's options, as the depfile names them.
  std::vector<const TInputFile*> inputs = {&loaderFile, &engineFile};
  for (const auto& file : languageFiles) inputs.push_back(file.get());
  if (fileDataFile) inputs.push_back(fileDataFile.get());
  if (block2File) inputs.push_back(block2File.get());
  const uint64_t fileDataSize = fileDataFile ? fileDataFile->Size() : 0;
  const uint64_t block2Size = block2File ? block2File->Size() : 0;
  // The smallest the setup can be: every block at least its header.
  PlanSetupLayout(loaderFile.Size(), fileDataSize, kBlockHeaderSize, kBlockHeaderSize, kBlockHeaderSize);
  if (engineFile.Size() > kLargestEngine) throw EBuildError(engineFile.Named() + " is too large (2 GiB at most)");
  if (block2Size > kLargestEngine) throw EBuildError(block2File->Named() + " is too large (2 GiB at most)");

  Checked(loaderFile, [&] {
    TInputFileReader reader(loaderFile);
    return CheckLoaderImage(TFileImage(reader));
  });
  Checked(engineFile, [&] {
    TInputFileReader reader(engineFile);
    CheckExecutableImage(TFileImage(reader));
    return 0;
  });

  if (!IsValidUtf8(c.Title)) throw EBuildError("the title (--title) is not valid UTF-8");
  TSetupHeaderInput header;
  try {
    header.InstallTitle = EncodeAnsi(c.Title, c.TitleCodePage);
  } catch (const EBuildError& e) {
    throw EBuildError(std::string("title: ") + e.what() + " (see --title-code-page)");
  }
  header.LangDetectMode = c.LangDetectMode;
  header.StartupOptions = c.StartupPrompt ? 0 : 1;

  std::vector<TLanguageInput> languages;
  // The loader takes the first entry of a name, as its /Lang= compares
  // names (ignoring the case of ASCII letters): a second one could never be
  // chosen.
  std::vector<std::string> names;
  for (const std::unique_ptr<TInputFile>& file : languageFiles) {
    const std::string& path = file->Path();
    const TLanguageText text = ReadLanguageInput(*file);
    for (const std::string& name : names)
      if (SameLanguageName(name, text.Name))
        throw EBuildError(path + ": language \"" + text.Name + "\" is given twice" +
                          (name == text.Name ? std::string()
                                             : " (as \"" + name + "\" before: the loader's /Lang= ignores the case of letters)"));
    names.push_back(text.Name);
    try {
      languages.push_back(MakeLanguageInput(text));
    } catch (const EBuildError& e) {
      throw EBuildError(path + ": " + e.what());
    }
  }
  const std::string block1 = BuildSetupRecords(header, languages);

  // A name the depfile cannot carry is refused before anything is written.
  std::string depfileRule;
  if (!c.DepfilePath.empty()) {
    std::vector<TDepfileName> words;
    for (const TInputFile* input : inputs) words.push_back({input->Path(), input->Named()});
    depfileRule = DepfileRule({c.OutputPath, "the setup " + c.OutputPath}, words);
  }

  const std::vector<std::string> warnings = SetupWarnings(c, languages, loaderFile.Size() + fileDataSize);
  for (const std::string& warning : warnings) err << "vellpack: warning: " << warning << "\n";
  if (c.WarningsAsErrors && !warnings.empty())
    throw EBuildError("nothing was written: --warnings-as-errors makes " +
                      std::string(warnings.size() == 1 ? "this warning an error" : "these warnings errors"));

  // Both outputs are written to temporary files, and renamed into place
  // only once both are whole: never a new setup with an old depfile.
  TOutputFile output(c.OutputPath, "setup", inputs);
  std::unique_ptr<TOutputFile> depfile;
  if (!c.DepfilePath.empty()) depfile = std::make_unique<TOutputFile>(c.DepfilePath, "depfile", inputs, &output);

  const std::string loader =
      loaderFile.ReadAll(kLargestLoader, "is larger than 64 MiB; the loader as built is a small program");
  std::string engine = engineFile.ReadAll(kLargestEngine, "is too large (2 GiB at most)");
  TMemorySource noData("");
  std::unique_ptr<TInputFileSource> fileData, block2;
  if (fileDataFile) fileData = std::make_unique<TInputFileSource>(*fileDataFile);
  if (block2File) block2 = std::make_unique<TInputFileSource>(*block2File);

  TProgressMeter progress(err, c.ShowProgress, "building " + c.OutputPath);
  progress.SetTotal(loader.size() + fileDataSize + block1.size() + block2Size + engine.size());
  TSetupStreamInput input;
  input.LoaderImage = loader;
  input.Engine = &engine;
  input.FileData = fileData ? static_cast<TByteSource*>(fileData.get()) : &noData;
  input.Block1 = block1;
  input.Block2 = block2 ? static_cast<TByteSource*>(block2.get()) : &noData;
  input.Progress = [&](uint64_t done) { progress.Update(done); };
  const TWrittenSetup setup = WriteSetup(input, output);
  // The streamed inputs check their ends as they are read; an empty one
  // is never read, and grows unseen unless it is looked at here.
  for (TInputFile* streamed : {fileDataFile.get(), block2File.get()})
    if (streamed) streamed->CheckUnchanged();
  output.Finish(true);
  if (depfile) {
    depfile->Append(depfileRule);
    depfile->Finish(false);
  }
  progress.Finish();

  // The summary is out before anything is renamed: a standard output that
  // cannot take it fails the build as a whole.
  if (!c.Quiet) WriteSummary(c, setup, engine.size(), languages.size(), inputs, output.Target(), started, out);
  CheckStandardOutput(out);
  // The depfile first: should the setup's rename fail, a depfile that
  // names the new inputs only makes the build run again.
  if (depfile) depfile->MoveIntoPlace();
  output.MoveIntoPlace();
}

}  // namespace vell
