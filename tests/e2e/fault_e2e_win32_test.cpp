// Faults a setup meets in the field, caused for real: a full disk, an
// engine that crashes or is ended from outside, two setups started at
// once, and an engine that floods the loader with requests. Each run must
// show the right text, end with the right code and leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "base/handles_win32.h"
#include "base/loader_messages.h"
#include "base/system_error.h"
#include "sysutil/paths.h"
#include "tests/e2e/setup_harness_win32.h"
#include "tests/support/stand_in_engine_win32.h"

namespace vell::testing {
namespace {

// English only, no prompt: the engine starts at once.
TSetupSpec PlainEnglish() {
  TSetupSpec wanted;
  wanted.StartupOptions = 1;
  wanted.Languages = {ShippedLanguageSpec("en")};
  return wanted;
}

using LoaderFault = SetupTest;

// The test's ctest entry mounts a small tmpfs and names it (a host path)
// in VELL_SMALL_TMP; running without it is a failure, not a skip. It runs
// once per code page (tests/CMakeLists.txt), in the system's language:
// Wine's Japanese and Chinese texts for the error end in the ideographic
// full stop, and no period may follow it.
TEST_F(LoaderFault, DiskFillsWhileTheEngineIsWritten) {
  struct TSystem {
    UINT CodePage;
    const char* File;
    const char* SystemTextEnd;  // how the system's text for the error ends
    const char* Added;          // after the text
  };
  const TSystem systems[] = {
      {1252, "en", "", "."},
      {932, "ja", "\xE3\x80\x82", ""},     // 。
      {936, "zh-cn", "\xE3\x80\x82", ""},
  };
  const TSystem* system = nullptr;
  for (const TSystem& s : systems) {
    if (s.CodePage == GetACP()) system = &s;
  }
  ASSERT_NE(system, nullptr) << "no case for code page " << GetACP();
  const char* mountPoint = std::getenv("VELL_SMALL_TMP");
  ASSERT_NE(mountPoint, nullptr) << "VELL_SMALL_TMP must name a small file system mounted for this test";
  const std::string smallTmp = WinePath(mountPoint);
  TSetupSpec wanted = PlainEnglish();
  wanted.LangDetectMode = 0;
  wanted.Languages.push_back(ShippedLanguageSpec("ja"));
  wanted.Languages.push_back(ShippedLanguageSpec("zh-cn"));
  const TBuiltSetup setup = BuildTestSetup(wanted);
  ULARGE_INTEGER available, total, free;
  ASSERT_TRUE(GetDiskFreeSpaceExA(smallTmp.c_str(), &available, &total, &free)) << smallTmp << ": error " << GetLastError();
  ASSERT_LT(total.QuadPart, setup.Table.EngineSize) << smallTmp << " is not smaller than the engine";

  TRunOptions options;
  options.TempBase = smallTmp;
  const TSetupRun run = Run(setup.Bytes, "/exit=5", options);
  EXPECT_EQ(run.ExitCode, 1u);
  ASSERT_EQ(run.Boxes.size(), 1u);
  const TLanguageText& shown = ShippedLanguage(system->File);
  // The system writes what fits and reports success: a short write.
  const std::string systemText = SystemErrorText(ERROR_WRITE_FAULT);
  const std::string end = system->SystemTextEnd;
  ASSERT_EQ(systemText.substr(systemText.size() - std::min(systemText.size(), end.size())), end) << systemText;
  EXPECT_EQ(run.Boxes[0].Text, SubstituteArgs(ShownText(shown, MsgWin32ErrorFormat),
                                              {ShownText(shown, MsgTempFileCreateFailed),
                                               std::to_string(ERROR_WRITE_FAULT), systemText}) +
                                   system->Added);
  EXPECT_EQ(run.Boxes[0].Caption, ShownText(shown, MsgErrorCaption));
  EXPECT_EQ(run.Boxes[0].Note, "") << "the partial engine and its directory were gone before the box";
  EXPECT_TRUE(run.Report.empty());
  EXPECT_TRUE(run.TempBaseEntries.empty()) << run.TempBaseEntries[0];
}

TEST_F(LoaderFault, AnEngineCrashPassesItsCodeThrough) {
  TSetupRun run = Run(BuildTestSetup(PlainEnglish()).Bytes, "/send=crash");
  EXPECT_EQ(run.Report["crash"], "now") << "the engine ran up to the fault";
  EXPECT_EQ(run.ExitCode, 0xC0000005u);
  EXPECT_TRUE(run.Boxes.empty());
  EXPECT_TRUE(run.TempBaseEntries.empty()) << run.TempBaseEntries[0];
}

TEST_F(LoaderFault, AnEngineEndedFromOutsidePassesTheCodeGiven) {
  constexpr UINT kCode = 0x2BADF00D;
  TRunOptions options;
  options.WhileRunning = [&](const PROCESS_INFORMATION&) {
    // The engine writes its report, with its process id, before it waits.
    std::map<std::string, std::string> report;
    for (int i = 0; i < 400 && report["pid"].empty(); ++i) {
      Sleep(50);
      report = ReadEngineReport(ReportPath);
    }
    ASSERT_FALSE(report["pid"].empty()) << "the engine did not start waiting";
    const THandle engine(OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(std::stoul(report["pid"]))));
    ASSERT_TRUE(engine) << "error " << GetLastError();
    EXPECT_TRUE(TerminateProcess(engine.get(), kCode));
  };
  const TSetupRun run = Run(BuildTestSetup(PlainEnglish()).Bytes, "/send=hang", options);
  EXPECT_EQ(run.ExitCode, kCode);
  EXPECT_TRUE(run.Boxes.empty());
  EXPECT_TRUE(run.TempBaseEntries.empty()) << run.TempBaseEntries[0];
}

TEST_F(LoaderFault, TwoSetupsStartedTogetherEachUseTheirOwnDirectory) {
  const std::string bytes = BuildTestSetup(PlainEnglish()).Bytes;
  // Each engine stays long enough for the other to start meanwhile.
  const std::vector<TSetupRun> runs = RunSideBySide(bytes, {"/send=sleep:1500 /exit=11", "/send=sleep:1500 /exit=12"});
  ASSERT_EQ(runs.size(), 2u);
  std::set<std::string> directories;
  for (size_t i = 0; i < runs.size(); ++i) {
    TSetupRun run = runs[i];
    EXPECT_EQ(run.ExitCode, 11u + i);
    EXPECT_TRUE(run.Boxes.empty());
    EXPECT_EQ(run.Report["done"], "yes") << "engine " << i;
    directories.insert(run.Report["exe"].substr(0, run.Report["exe"].rfind('\\')));
  }
  EXPECT_EQ(directories.size(), 2u) << *directories.begin();
  std::map<std::string, std::string> first = runs[0].Report, second = runs[1].Report;
  EXPECT_LT(std::stoul(first["tick.start"]), std::stoul(second["tick.end"])) << "the engines ran at the same time";
  EXPECT_LT(std::stoul(second["tick.start"]), std::stoul(first["tick.end"])) << "the engines ran at the same time";
  EXPECT_TRUE(ListTree(TempBase).empty());
}

TEST_F(LoaderFault, AFloodOfRequestsIsAnsweredWithoutGrowth) {
  // Every kind of request, the restart among them: the token without the
  // shutdown privilege makes that restart fail with its box, after the
  // language switch to entry 0 that the flood asked for last.
  TSetupSpec wanted = PlainEnglish();
  wanted.Languages = {ShippedLanguageSpec("de"), ShippedLanguageSpec("en")};
  TRunOptions options;
  options.WithoutShutdownPrivilege = true;
  TSetupRun run = Run(BuildTestSetup(wanted).Bytes, "/Lang=en /send=flood:10000 /exit=6", options);
  ASSERT_EQ(run.Report["done"], "yes");
  EXPECT_EQ(run.Report["flood.answered"], "40000");
  EXPECT_EQ(run.Report["flood.nonzero"], "0");
  EXPECT_EQ(run.Report["flood.failed"], "0");
  const double before = std::stod(run.Report["flood.memory.before"]);
  const double after = std::stod(run.Report["flood.memory.after"]);
  EXPECT_GT(before, 0) << "the loader's memory could not be read";
  EXPECT_LT(after - before, 64 * 1024) << "committed bytes before " << before << ", after " << after;
  EXPECT_LT(std::stoul(run.Report["flood.slowest.ms"]), 1000u);
  std::printf("flood: %s ms for 40000 requests, slowest %s ms, loader's committed memory %s bytes before, %s after\n",
              run.Report["flood.ms"].c_str(), run.Report["flood.slowest.ms"].c_str(),
              run.Report["flood.memory.before"].c_str(), run.Report["flood.memory.after"].c_str());

  EXPECT_EQ(run.ExitCode, 6u);
  ASSERT_EQ(run.Boxes.size(), 1u);
  const TLanguageText& de = ShippedLanguage("de");
  EXPECT_EQ(run.Boxes[0].Text, ShownText(de, MsgRestartFailed));
  EXPECT_EQ(run.Boxes[0].Caption, ShownText(de, MsgErrorCaption));
  EXPECT_TRUE(run.TempBaseEntries.empty()) << run.TempBaseEntries[0];
}

}  // namespace
}  // namespace vell::testing
