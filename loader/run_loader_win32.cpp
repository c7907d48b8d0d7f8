#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/handles_win32.h"
#include "base/loader_messages.h"
#include "base/message_box_win32.h"
#include "base/platform_win32.h"
#include "base/temp_directory.h"
#include "base/text.h"
#include "container/block_reader.h"
#include "container/engine_extraction.h"
#include "container/file_win32.h"
#include "container/offset_table.h"
#include "loader/engine_launch_win32.h"
#include "loader/engine_parameters.h"
#include "loader/loader_options.h"
#include "loader/loader_window_win32.h"
#include "loader/run_loader.h"
#include "setupdata/error_reporting.h"
#include "setupdata/language.h"
#include "setupdata/messages.h"
#include "setupdata/setup_records.h"
#include "sysutil/command_line.h"
#include "sysutil/delete_file.h"
#include "sysutil/hardening.h"
#include "sysutil/paths.h"
#include "sysutil/temp_dir.h"

namespace vell {
namespace {

// The state of the main sequence. What it makes on the way is owned by
// ExtractAndRunEngine; the window's requests live with the window, the
// setup records with their reader, the messages and the active language
// with theirs.
HINSTANCE Instance = nullptr;
TLoaderOptions Options;
std::string SourceFileName;
// 1 until the engine's exit code is stored; 2 for a declined prompt.
uint32_t LoaderExitCode = 1;

constexpr int kDeleteAttempts = 13;
constexpr uint32_t kFirstDeleteWaitMs = 50;
constexpr uint32_t kLaterDeleteWaitMs = 250;

// The extracted engine, deleted when its owner ends. The engine has only
// just ended by then and may still hold its file a moment, hence the
// retries; a file that was never made ends them at the first attempt.
struct TEngineFile {
  TEngineFile() = default;
  TEngineFile(const TEngineFile&) = delete;
  TEngineFile& operator=(const TEngineFile&) = delete;
  ~TEngineFile() {
    if (!Name.empty()) DeleteFileWithRetries(Name, kDeleteAttempts, kFirstDeleteWaitMs, kLaterDeleteWaitMs);
  }
  // Set before the file is created, so that a file that was created but
  // never completed goes too.
  std::string Name;
};

void ParseLoaderOptions() {
  std::vector<std::string> arguments;
  const size_t count = ArgumentCount();
  for (size_t i = 1; i <= count; ++i) arguments.push_back(ArgumentAt(int(i)));
  Options = vell::ParseLoaderOptions(arguments);
}

// Block 1 begins with the setup header and the language entries; the rest
// of it is the engine's.
void ReadSetupRecords(TCustomFile& sourceFile) {
  try {
    TCompressedBlockReader reader(sourceFile, TLZMA1SmallDecompressorClass);
    TBlockRecordSource source(reader);
    vell::ReadSetupRecords(source, SetupHeader, LanguageEntries);
  } catch (const ECompressDataError&) {
    RaiseDataCorrupt();
  }
}

// Raises EAbort, with exit code 2, unless the user answers Yes; a box that
// cannot be shown counts as No.
void ConfirmStartup() {
  if (SetupHeader.SkipStartupPrompt() || Options.StartupPromptSuppressed) return;
  // The title names no code page of its own: it is read in the language's.
  const std::string text = SubstituteArgs(LoaderMessageText(MsgStartupPrompt),
                                          {CodePageToUtf8(LoaderMessagesCodePage, SetupHeader.InstallTitle())});
  const std::string caption = LoaderMessageText(MsgAppTitle);
  if (ShowMessageBox(text, &caption, MB_YESNO | MB_ICONQUESTION | ActiveLanguageBoxFlags()) != IDYES) {
    LoaderExitCode = 2;
    throw EAbort();
  }
}

// From opening the own file to the language the engine asked for. The
// owners below release what they hold when this ends, on every path, in
// the reverse order of their declaration: the own file, the engine file,
// the temporary directory, the window, the language entries. None of that
// raises, and it is over before any error box, so a box never shows while
// the temporary files still exist.
void ExtractAndRunEngine() {
  const TLanguageEntriesOwner languageEntries;
  TWindow loaderWindow;
  TTempDirectory tempDir;
  TEngineFile engineFile;
  // Opened while the owners above still hold nothing.
  auto sourceFile = std::make_unique<TFile>(SourceFileName, dpOpenExisting, amRead, smRead);

  const TLoaderOffsetTable& offsetTable = *LoadOffsetTable();
  CheckContainer(*sourceFile, offsetTable);
  ReadSetupRecords(*sourceFile);
  SelectStartupLanguage(Options.LangOptionValue);
  ConfirmStartup();

  SeedRandomFromClock();
  tempDir = MakeTempDirectory();
  engineFile.Name = WithTrailingSeparator(tempDir.path()) + ReplaceExtension(NamePart(SourceFileName), ".tmp");
  ExtractEngine(*sourceFile, offsetTable, engineFile.Name);
  // The engine opens this same file to read the setup data.
  sourceFile.reset();

  loaderWindow = CreateLoaderWindow(Instance);
  const uint32_t window = uint32_t(reinterpret_cast<uintptr_t>(loaderWindow.get()));
  RunEngineAndWait(engineFile.Name,
                   EngineParameters(window, offsetTable.HeaderOffset, offsetTable.FileDataOffset, SourceFileName,
                                    ArgumentTail()),
                   LoaderExitCode);
  // Before the clean-up and the restart, so that every later text is in
  // the language the user chose in the engine.
  if (RequestedLanguageIndex != -1) ActivateLanguage(RequestedLanguageIndex);
}

void RunMainSequence() {
  TouchImagePages(Instance);
  ParseLoaderOptions();
  // Raises, naming the setup, when no ANSI name opens exactly this file:
  // a look-alike name could open someone else's.
  SourceFileName = ArgumentAt(0);
  ExtractAndRunEngine();
  // Only on the normal path: a failure after the engine ended skips it.
  if (RestartRequested && !RestartWindows()) ShowRestartFailedBox();
}

}  // namespace

void RunLoader() {
  // Start-up, in this order and before any error handling: the library
  // search is locked before anything else loads, and the platform is known
  // before anyone asks.
  Instance = GetModuleHandleA(nullptr);
  HardenProcess();
  IsNtPlatform();
  InitCommonControls();
  std::atexit(&ClearLoaderMessages);
  EarlySystemSetup();

  try {
    RunMainSequence();
  } catch (...) {
    ReportFatalException(std::current_exception());
  }
  // Runs the exit procedures, then ends the process with the code.
  std::exit(int(LoaderExitCode));
}

}  // namespace vell
