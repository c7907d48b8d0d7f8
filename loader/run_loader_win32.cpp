#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "base/platform_win32.h"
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

// The state of the main sequence. The window and its requests live with
// the window, the setup records with their reader, the messages and the
// active language with theirs.
HINSTANCE Instance = nullptr;
TLoaderOptions Options;
std::string SourceFileName;
std::unique_ptr<TFile> SourceFile;
const TLoaderOffsetTable* OffsetTable = nullptr;
// Each is set only once the thing it names may exist, which decides what
// the clean-up touches.
std::string TempDirName;
std::string EngineFileName;
// 1 until the engine's exit code is stored; 2 for a declined prompt.
uint32_t LoaderExitCode = 1;

constexpr int kDeleteAttempts = 13;
constexpr uint32_t kFirstDeleteWaitMs = 50;
constexpr uint32_t kLaterDeleteWaitMs = 250;

void ParseLoaderOptions() {
  std::vector<std::string> arguments;
  const size_t count = ArgumentCount();
  for (size_t i = 1; i <= count; ++i) arguments.push_back(ArgumentAt(int(i)));
  Options = vell::ParseLoaderOptions(arguments);
}

// Block 1 begins with the setup header and the language entries; the rest
// of it is the engine's.
void ReadSetupRecords() {
  try {
    TCompressedBlockReader reader(*SourceFile, TLZMA1SmallDecompressorClass);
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
  const std::string text = FormatLoaderMessage(MsgStartupPrompt, SetupHeader.InstallTitle());
  if (MessageBoxA(nullptr, text.c_str(), LoaderMessages[MsgAppTitle].c_str(), MB_YESNO | MB_ICONQUESTION) !=
      IDYES) {
    LoaderExitCode = 2;
    throw EAbort();
  }
}

// Releases what the main sequence holds, on every path, and raises
// nothing. It runs before any error box, so a box never shows while the
// temporary files still exist.
class TCleanUp {
 public:
  TCleanUp() = default;
  TCleanUp(const TCleanUp&) = delete;
  TCleanUp& operator=(const TCleanUp&) = delete;
  ~TCleanUp() {
    SourceFile.reset();
    // The engine has only just ended and may still hold its file a moment.
    if (!EngineFileName.empty()) {
      DeleteFileWithRetries(EngineFileName, kDeleteAttempts, kFirstDeleteWaitMs, kLaterDeleteWaitMs);
    }
    // Files the engine left behind keep the directory; that is accepted.
    if (!TempDirName.empty()) RemoveDirectoryA(TempDirName.c_str());
    if (LoaderWindow != nullptr) DestroyWindow(LoaderWindow);
    ReleaseLanguageEntries();
  }
};

void RunMainSequence() {
  TouchImagePages(Instance);
  ParseLoaderOptions();
  SourceFileName = ArgumentAt(0);
  // Outside the clean-up: nothing exists yet that would need it.
  SourceFile = std::make_unique<TFile>(SourceFileName, dpOpenExisting, amRead, smRead);
  {
    TCleanUp cleanUp;
    OffsetTable = LoadOffsetTable();
    CheckContainer(*SourceFile, *OffsetTable);
    ReadSetupRecords();
    SelectStartupLanguage(Options.LangOptionValue);
    ConfirmStartup();

    SeedRandomFromClock();
    TempDirName = MakeTempDirectory();
    // Named before it is created, so that the clean-up also removes a
    // file that was created but never completed.
    EngineFileName = WithTrailingSeparator(TempDirName) + ReplaceExtension(NamePart(SourceFileName), ".tmp");
    ExtractEngine(*SourceFile, *OffsetTable, EngineFileName);
    // The engine opens this same file to read the setup data.
    SourceFile.reset();

    CreateLoaderWindow(Instance);
    const uint32_t window = uint32_t(reinterpret_cast<uintptr_t>(LoaderWindow));
    RunEngineAndWait(EngineFileName,
                     EngineParameters(window, OffsetTable->HeaderOffset, OffsetTable->FileDataOffset,
                                      SourceFileName, ArgumentTail()),
                     LoaderExitCode);
    // Before the clean-up and the restart, so that every later text is in
    // the language the user chose in the engine.
    if (RequestedLanguageIndex != -1) ActivateLanguage(RequestedLanguageIndex);
  }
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
