#include "tests/e2e/setup_harness_win32.h"

#include <cstring>
#include <utility>

#include "base/handles_win32.h"
#include "base/loader_messages.h"
#include "base/system_error.h"
#include "container/crc32.h"
#include "base/text.h"
#include "tests/e2e/box_style_hook_win32.h"
#include "tests/support/stand_in_engine_win32.h"
#include "toolkit/texts/ansi_encoding.h"
#include "toolkit/writers/record_writer.h"

namespace vell::testing {
namespace {

std::string ReadWholeFile(const std::string& path) {
  const THandle file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // A failed open, or a read that returns fewer bytes than the file's size, throws instead of
  // returning a partial image.
  if (!file) throw std::runtime_error("cannot open " + path);
  std::string bytes(GetFileSize(file.get(), nullptr), '\0');
  DWORD read = 0;
  if (!ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr) || read != bytes.size())
    throw std::runtime_error("cannot read " + path);
  return bytes;
}

const std::string& LoaderImage() {
  // Read once, on the first call; if that read throws, the static stays uninitialized and the next
  // call tries again.
  static const std::string image = ReadWholeFile(WinePath(VELL_LOADER_EXE));
  return image;
}

const std::string& StandInEngine() {
  static const std::string engine = ReadWholeFile(WinePath(VELL_STAND_IN_ENGINE));
  return engine;
}

// Sets environment variables for the processes started meanwhile, through
// the wide API, as Explorer passes them on.
class TScopedEnvironment {
 public:
  explicit TScopedEnvironment(std::vector<std::pair<std::wstring, std::wstring>> values) {
    for (auto& [name, value] : values) {
      wchar_t old[4096];
      // n is 0 when the variable is unset or empty, and it is the needed size when the value does
      // not fit. Either way the value is saved as empty, and the destructor then removes the
      // variable instead of restoring it.
      const DWORD n = GetEnvironmentVariableW(name.c_str(), old, 4096);
      Saved.push_back({name, n > 0 && n < 4096 ? std::wstring(old, n) : std::wstring()});
      SetEnvironmentVariableW(name.c_str(), value.c_str());
    }
  }
  ~TScopedEnvironment() {
    for (auto& [name, value] : Saved) SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
  }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> Saved;
};

// A primary token like the own one, without the shutdown privilege.
THandle TokenWithoutShutdownPrivilege() {
  HANDLE opened = nullptr;
  // An empty THandle signals failure; the caller checks it and reports GetLastError.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &opened)) return THandle();
  const THandle token(opened);
  LUID_AND_ATTRIBUTES shutdown = {};
  LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &shutdown.Luid);
  HANDLE restricted = nullptr;
  // The privilege is deleted from the new token, not just disabled, so the engine's own check of
  // its token finds it absent.
  if (!CreateRestrictedToken(token.get(), 0, 0, nullptr, 1, &shutdown, 0, nullptr, &restricted)) return THandle();
  return THandle(restricted);
}

// The box style hook on a setup's main thread, from before the setup runs
// until the owner ends.
class TBoxStyleHook {
 public:
  explicit TBoxStyleHook(DWORD threadId) {
    // The hook procedure must sit in a DLL to hook another process's thread; the module is loaded
    // once and stays loaded.
    static const HMODULE module = LoadLibraryA(WinePath(VELL_BOX_STYLE_HOOK).c_str());
    const auto procedure = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(module, kBoxStyleHookName)));
    // The thread must already exist, which a suspended process's main thread does.
    Hook = procedure ? SetWindowsHookExA(WH_CALLWNDPROC, procedure, module, threadId) : nullptr;
    // A missing hook is recorded as a failure, but the run still goes on.
    EXPECT_NE(Hook, nullptr) << "box style hook: error " << GetLastError();
  }
  ~TBoxStyleHook() {
    if (Hook) UnhookWindowsHookEx(Hook);
  }
  TBoxStyleHook(const TBoxStyleHook&) = delete;
  TBoxStyleHook& operator=(const TBoxStyleHook&) = delete;

 private:
  HHOOK Hook = nullptr;
};

std::string Join(const std::vector<std::string>& names) {
  std::string joined;
  // For example, {"a", "b\\"} gives "a;b\\", and an empty list gives "".
  for (const std::string& name : names) joined += (joined.empty() ? "" : ";") + name;
  return joined;
}

}  // namespace

const TLanguageText& ShippedLanguage(const std::string& name) {
  // Entries are never removed, and std::map nodes do not move on insertion, so the returned
  // references stay valid for the whole process.
  static std::map<std::string, TLanguageText> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    it = cache.emplace(name, ReadLanguageFile(WinePath(VELL_LANGUAGES_DIR) + "\\" + name + ".txt")).first;
  }
  return it->second;
}

std::string ShownText(const TLanguageText& language, int message) {
  return DecodeFromCodePage(language.CodePage, language.Texts[size_t(message)]);
}

TLanguageInput ShippedLanguageSpec(const std::string& name) { return MakeLanguageInput(ShippedLanguage(name)); }

TBuiltSetup BuildTestSetup(const TSetupSpec& wanted) {
  TSetupHeaderInput header;
  header.InstallTitle = wanted.InstallTitle;
  header.LangDetectMode = wanted.LangDetectMode;
  header.StartupOptions = wanted.StartupOptions;
  // The trailing text shows whether the loader reads past the records it needs.
  const std::string block1 = BuildSetupRecords(header, wanted.Languages) + "records the loader does not read";
  const std::string block2 = "block two, for the engine only";
  const std::string fileData = "the file data region";
  const std::string& engine = wanted.Engine.empty() ? StandInEngine() : wanted.Engine;
  return BuildSetup({LoaderImage(), engine, fileData, block1, block2, wanted.Compression});
}

void RewriteOffsetTable(TBuiltSetup& setup, TLoaderOffsetTable table) {
  // The CRC covers every byte of the table before TableCRC32; setup.Table is updated as well so it
  // matches the image.
  table.TableCRC32 = Crc32Of(&table, offsetof(TLoaderOffsetTable, TableCRC32));
  std::memcpy(setup.Bytes.data() + setup.Layout.TableOffset, &table, sizeof table);
  setup.Table = table;
}

std::vector<std::string> ListTree(const std::string& dir) { return ListTree(WidePath(dir)); }

std::vector<std::string> ListTree(const std::wstring& dir) {
  std::vector<std::string> names;
  ForEachEntry(dir, [&](const std::wstring& wide, DWORD attributes) {
    // Two bytes per UTF-16 unit; characters the code page lacks come out as its default character.
    std::string name(wide.size() * 2, '\0');
    name.resize(size_t(WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), name.data(), int(name.size()),
                                           nullptr, nullptr)));
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      names.push_back(name + "\\");
      // A directory is listed as "name\" first, followed by its contents prefixed with "name\".
      for (const std::string& inner : ListTree(dir + L"\\" + wide)) names.push_back(name + "\\" + inner);
    } else {
      names.push_back(name);
    }
  });
  return names;
}

std::string Win32FailureText(const TLanguageText& texts, int failureMessage, uint32_t code) {
  // The code goes in as a signed decimal, so 5 gives "5" while a code with the top bit set comes
  // out negative.
  return AppendFullStop(SubstituteArgs(ShownText(texts, MsgWin32ErrorFormat),
                                       {ShownText(texts, failureMessage), std::to_string(int32_t(code)),
                                        SystemErrorText(code)}));
}

namespace {

// A started process with both of its handles owned.
struct TOwnedProcess {
  // The THandle members close both handles when the struct goes; Info keeps the raw values for the
  // calls that need them.
  explicit TOwnedProcess(const PROCESS_INFORMATION& info) : Info(info), Process(info.hProcess), Thread(info.hThread) {}
  PROCESS_INFORMATION Info;
  THandle Process;
  THandle Thread;
};

// Waits for a started setup while answering its boxes, then collects its
// exit code, its engine's report and what is left in `tempBase`.
TSetupRun FinishRun(const PROCESS_INFORMATION& process, const std::wstring& tempBase, const std::string& reportPath,
                    const TRunOptions& options) {
  TSetupRun run;
  {
    // The watcher's scope ends before the exit code and leftovers are read, so no box is still
    // being handled then.
    TBoxWatcher watcher(process.dwProcessId, [&](TMessageBox& box) {
      // Records what the temporary base held while this box was up, to check what exists at that
      // moment.
      box.Note = Join(ListTree(tempBase));
      return box.HasYes ? options.PromptAnswer : IDOK;
    });
    if (options.WhileRunning) options.WhileRunning(process);
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the setup did not end";
      // After 60 seconds the setup is ended with 99, so the run reports that code.
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, 5000);
    }
    run.Boxes = watcher.Boxes();
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  run.ExitCode = exitCode;
  run.Report = ReadEngineReport(reportPath);
  run.TempBaseEntries = ListTree(tempBase);
  return run;
}

}  // namespace

TSetupRun SetupTest::Run(const std::string& bytes, const std::string& tail, const TRunOptions& options) {
  // Precedence: WideTempBase, then options.TempBase, then the fixture's TempBase.
  const std::wstring tempBase = !options.WideTempBase.empty() ? options.WideTempBase
                                : WidePath(options.TempBase.empty() ? TempBase : options.TempBase);
  const std::wstring setupPath = options.WideSetupPath.empty() ? WidePath(SetupPath) : options.WideSetupPath;
  CreateDirectoryW(tempBase.c_str(), nullptr);
  CreateDirectoryA(WorkDir.c_str(), nullptr);
  // Removes an earlier run's report, so a run whose engine never starts yields an empty Report.
  DeleteFileA(ReportPath.c_str());
  EXPECT_TRUE(WriteWholeFile(setupPath, bytes));

  // Started through the wide API, as Explorer starts a setup.
  const TScopedEnvironment environment(
      {{L"TMP", tempBase}, {L"TEMP", tempBase}, {L"VELL_ENGINE_REPORT", WidePath(ReportPath)}});
  std::wstring commandLine = L"\"" + setupPath + L"\" " + WidePath(tail);
  const std::wstring workDir = WidePath(WorkDir);
  STARTUPINFOW startupInfo = {};
  startupInfo.cb = sizeof startupInfo;
  PROCESS_INFORMATION process = {};
  BOOL started;
  if (options.WithoutShutdownPrivilege) {
    const THandle token = TokenWithoutShutdownPrivilege();
    EXPECT_TRUE(token) << "restricted token: error " << GetLastError();
    // Created suspended, so no code of the setup runs before the hook is in place; the environment
    // passed is null, so the child inherits the variables set above.
    started = CreateProcessAsUserW(token.get(), nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                   CREATE_SUSPENDED, nullptr, workDir.c_str(), &startupInfo, &process);
  } else {
    started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                             workDir.c_str(), &startupInfo, &process);
  }
  if (!started) {
    ADD_FAILURE() << "cannot start the setup: error " << GetLastError();
    // Returns an empty run without hooking anything.
    return {};
  }
  const TOwnedProcess setup(process);
  // In place before the setup's first box.
  const TBoxStyleHook hook(setup.Info.dwThreadId);
  // Resumed only now, after the hook on this thread exists.
  ResumeThread(setup.Thread.get());
  return FinishRun(setup.Info, tempBase, ReportPath, options);
}

std::vector<TSetupRun> SetupTest::RunSideBySide(const std::string& bytes, const std::vector<std::string>& tails) {
  CreateDirectoryA(TempBase.c_str(), nullptr);
  CreateDirectoryA(WorkDir.c_str(), nullptr);
  EXPECT_TRUE(WriteWholeFile(SetupPath, bytes));
  const TScopedEnvironment environment({{L"TMP", WidePath(TempBase)}, {L"TEMP", WidePath(TempBase)}});
  std::vector<TOwnedProcess> processes;
  for (size_t i = 0; i < tails.size(); ++i) {
    DeleteFileA(ReportPathFor(i).c_str());
    // Each engine gets its own report file through /report=, so the runs do not overwrite each
    // other's reports.
    std::string commandLine = "\"" + SetupPath + "\" " + tails[i] + " \"/report=" + ReportPathFor(i) + "\"";
    STARTUPINFOA startupInfo = {};
    startupInfo.cb = sizeof startupInfo;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        WorkDir.c_str(), &startupInfo, &process)) {
      ADD_FAILURE() << "cannot start setup " << i << ": error " << GetLastError();
      // Setups that did start are still resumed and waited for below.
      break;
    }
    processes.emplace_back(process);
  }
  // Resumed back to back, they read the clock within the same few
  // milliseconds.
  for (const TOwnedProcess& process : processes) ResumeThread(process.Thread.get());
  std::vector<TSetupRun> runs;
  for (size_t i = 0; i < processes.size(); ++i)
    runs.push_back(FinishRun(processes[i].Info, WidePath(TempBase), ReportPathFor(i), {}));
  return runs;
}

}  // namespace vell::testing
