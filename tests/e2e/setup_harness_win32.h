#pragma once
// Builds setup executables from the real loader.exe and the stand-in
// engine, and runs them the way a user would, each test in a directory of
// its own that also serves the loader as its temporary base directory.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/box_watcher_win32.h"
#include "tests/support/temp_dir_win32.h"
#include "toolkit/texts/language_file.h"
#include "toolkit/writers/record_writer.h"
#include "toolkit/writers/setup_builder.h"

namespace vell::testing {

// The shipped language file `name` ("en", "de").
const TLanguageText& ShippedLanguage(const std::string& name);
// Message `message` of `language` as a box shows it, in UTF-8.
std::string ShownText(const TLanguageText& language, int message);
TLanguageInput ShippedLanguageSpec(const std::string& name);

// What goes into a test setup. By default: the stand-in engine, the
// languages "en" and "de", no language detection (entry 0 unless /Lang=)
// and the startup prompt switched on.
struct TSetupSpec {
  std::string InstallTitle = "Vell Test App";
  uint8_t LangDetectMode = 2;
  uint8_t StartupOptions = 0;
  std::vector<TLanguageInput> Languages = {ShippedLanguageSpec("en"), ShippedLanguageSpec("de")};
  std::string Engine;  // empty: the stand-in engine
  TLzmaEncoderOptions Compression;  // for every block
};

TBuiltSetup BuildTestSetup(const TSetupSpec& wanted);
// Stores `table` (resealed with a fresh TableCRC32) into the setup's image.
void RewriteOffsetTable(TBuiltSetup& setup, TLoaderOffsetTable table);

struct TSetupRun {
  uint32_t ExitCode = 0;
  std::vector<TMessageBox> Boxes;
  // The stand-in engine's report; empty when the engine did not run.
  std::map<std::string, std::string> Report;
  // What is left in the temporary base directory afterwards.
  std::vector<std::string> TempBaseEntries;
};

struct TRunOptions {
  // The button for a Yes/No box; other boxes get OK.
  int PromptAnswer = IDYES;
  // Starts the setup with a token that lacks the shutdown privilege.
  bool WithoutShutdownPrivilege = false;
  // TMP and TEMP for the setup; empty: the test's own temporary base.
  std::string TempBase;
  // The setup's file and its TMP and TEMP by names in UTF-16, which may
  // hold characters that the ANSI code page lacks; empty: SetupPath and
  // the temporary base above.
  std::wstring WideSetupPath;
  std::wstring WideTempBase;
  // Called once the setup has started, before the wait for its end.
  std::function<void(const PROCESS_INFORMATION&)> WhileRunning;
};

class SetupTest : public ::testing::Test {
 protected:
  // Writes `bytes` as setup.exe and starts it with `tail` after its quoted
  // name, in the working directory, with TMP and TEMP set to the
  // temporary base, all through the wide API as Explorer does; answers its
  // boxes and waits for it to end. Each box
  // notes what the temporary base held while it was up.
  TSetupRun Run(const std::string& bytes, const std::string& tail, const TRunOptions& options = {});
  // Starts one setup.exe once per tail, all suspended and then resumed
  // together, and waits for all; each engine reports to ReportPathFor(i).
  std::vector<TSetupRun> RunSideBySide(const std::string& bytes, const std::vector<std::string>& tails);
  std::string ReportPathFor(size_t run) const { return Dir / ("report" + std::to_string(run) + ".txt"); }

  TScopedTempDir Dir;
  // A test may move both, to folders it has made below Dir.
  std::string SetupPath = Dir / "setup.exe";
  std::string TempBase = Dir / "tmp";
  const std::string WorkDir = Dir / "work";
  const std::string ReportPath = Dir / "report.txt";
};

// The names below `dir`, relative to it, directories ending in "\", in
// the ANSI code page.
std::vector<std::string> ListTree(const std::string& dir);
std::vector<std::string> ListTree(const std::wstring& dir);

// The error text for a failed Win32 call in the active texts `texts`,
// as the loader shows it, in UTF-8.
std::string Win32FailureText(const TLanguageText& texts, int failureMessage, uint32_t code);

}  // namespace vell::testing
