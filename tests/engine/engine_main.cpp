// A stand-in for the setup engine: reports what it received and answers
// the way it is told, so that the end-to-end tests can watch the loader
// from the engine's side.
//
// It takes its instructions from its own arguments, which arrive through
// the loader's command tail (the loader ignores them):
//   /report=PATH      where to write the report (else $VELL_ENGINE_REPORT)
//   /send=restart     loader request 10000
//   /send=lang:N      loader request 10001 with lParam N
//   /send=wparam:N    loader request with wParam N
//   /send=queryend    WM_QUERYENDSESSION
//   /send=quit        posts WM_QUIT to the loader's thread
//   /send=sleep:N     sleeps N ms
//   /send=flood:N     N requests of every kind (restart, language, unknown
//                     wParam, WM_QUERYENDSESSION), reporting the answers,
//                     the slowest one and the loader's memory around them
//   /send=hang        writes the report so far and waits to be ended
//   /send=crash       writes the report so far and reads address 0
//   /exit=N           ends with exit code N (unsigned 32-bit; default 0)
// The report is one "key=value" line per fact, written before it ends;
// tick.start and tick.end give GetTickCount at its start and end.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/dir_access_win32.h"

namespace {

constexpr UINT kLoaderRequestMessage = 1174;

// The loader's splitting rule: blanks end an argument outside quotes,
// quotes group and are removed.
std::vector<std::string> SplitCommandLine(const char* p) {
  std::vector<std::string> arguments;
  for (;;) {
    while (*p != 0 && uint8_t(*p) <= 0x20) ++p;
    if (*p == 0) return arguments;
    std::string argument;
    bool quoted = false;
    for (; *p != 0 && (quoted || uint8_t(*p) > 0x20); ++p) {
      if (*p == '"') {
        quoted = !quoted;
      } else {
        argument += *p;
      }
    }
    arguments.push_back(argument);
  }
}

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

class TReport {
 public:
  void Add(const std::string& key, const std::string& value) { Text += key + "=" + value + "\n"; }
  void Add(const std::string& key, unsigned long long value) { Add(key, std::to_string(value)); }
  void WriteTo(const std::string& path) const {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, Text.data(), DWORD(Text.size()), &written, nullptr);
    CloseHandle(file);
  }

 private:
  std::string Text;
};

struct THandshake {
  bool Present = false;
  HWND Window = nullptr;
  long HeaderOffset = 0;
  long FileDataOffset = 0;
  std::string SourceFileName;
};

// "/SL5=$<hex>,<dec>,<dec>,<file name>" with its quotes already removed;
// the file name may itself hold commas.
THandshake ParseHandshake(const std::string& argument, TReport& report) {
  THandshake h;
  if (!StartsWith(argument, "/SL5=$")) return h;
  const std::string value = argument.substr(6);
  const size_t c1 = value.find(',');
  const size_t c2 = c1 == std::string::npos ? c1 : value.find(',', c1 + 1);
  const size_t c3 = c2 == std::string::npos ? c2 : value.find(',', c2 + 1);
  if (c3 == std::string::npos) return h;
  h.Present = true;
  h.Window = reinterpret_cast<HWND>(std::strtoul(value.substr(0, c1).c_str(), nullptr, 16));
  h.HeaderOffset = std::strtol(value.substr(c1 + 1, c2 - c1 - 1).c_str(), nullptr, 10);
  h.FileDataOffset = std::strtol(value.substr(c2 + 1, c3 - c2 - 1).c_str(), nullptr, 10);
  h.SourceFileName = value.substr(c3 + 1);
  report.Add("handshake.window", value.substr(0, c1));
  report.Add("handshake.header", value.substr(c1 + 1, c2 - c1 - 1));
  report.Add("handshake.filedata", value.substr(c2 + 1, c3 - c2 - 1));
  report.Add("handshake.source", h.SourceFileName);
  return h;
}

// Opens the loader's file without sharing, which works only once the
// loader has closed it, and looks for the setup data signature.
void InspectSource(const THandshake& h, TReport& report) {
  HANDLE file = CreateFileA(h.SourceFileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    report.Add("source.open", "error " + std::to_string(GetLastError()));
    return;
  }
  report.Add("source.open", "ok");
  char signature[64] = {};
  char expected[64] = "Vell Setup Setup Data (5.4.2)";
  DWORD read = 0;
  const bool ok = SetFilePointer(file, h.HeaderOffset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                  ReadFile(file, signature, sizeof signature, &read, nullptr) && read == sizeof signature;
  report.Add("source.signature", ok && std::memcmp(signature, expected, 64) == 0 ? "yes" : "no");
  CloseHandle(file);
}

// Whether the token the engine runs with (the loader's) holds the shutdown
// privilege at all.
void DescribeToken(TReport& report) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  LUID shutdown = {};
  LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &shutdown);
  std::vector<char> buffer(8192);
  DWORD size = 0;
  bool held = false;
  if (GetTokenInformation(token, TokenPrivileges, buffer.data(), DWORD(buffer.size()), &size)) {
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      const LUID& luid = privileges->Privileges[i].Luid;
      if (luid.LowPart == shutdown.LowPart && luid.HighPart == shutdown.HighPart) held = true;
    }
  }
  CloseHandle(token);
  report.Add("token.shutdown", held ? "held" : "absent");
}

// Who else may use the engine's own directory, and whether the engine can
// add a file beside itself, as a real engine unpacks its helpers there.
// The file goes again, so that the loader can remove the directory.
void DescribeOwnDirectory(const std::string& exe, TReport& report) {
  const std::string dir = exe.substr(0, exe.rfind('\\'));
  const auto access = vell::testing::ReadDirectoryAccess(dir, vell::testing::ProcessUserSid());
  report.Add("folder.dacl", access.Dacl);
  report.Add("folder.others", access.Others);
  const std::string beside = dir + "\\beside.tmp";
  HANDLE file = CreateFileA(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    report.Add("beside.write", "error " + std::to_string(GetLastError()));
    return;
  }
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, "x", 1, &written, nullptr);
  CloseHandle(file);
  const BOOL deleted = DeleteFileA(beside.c_str());
  report.Add("beside.write", wrote && written == 1 && deleted ? "ok" : "error " + std::to_string(GetLastError()));
}

void DescribeWindow(HWND window, TReport& report) {
  char text[256] = {};
  char className[256] = {};
  DWORD_PTR length = 0;
  // WM_GETTEXT goes through the loader's window procedure to the one it
  // replaced.
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      10000, &length);
  GetClassNameA(window, className, sizeof className);
  report.Add("window.text", text);
  report.Add("window.class", className);
  report.Add("window.visible", IsWindowVisible(window) ? "yes" : "no");
}

void Send(HWND window, const std::string& key, UINT message, WPARAM wParam, LPARAM lParam, TReport& report) {
  DWORD_PTR result = 0;
  if (SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result)) {
    report.Add("answer." + key, std::to_string(LRESULT(result)));
  } else {
    report.Add("answer." + key, "failed " + std::to_string(GetLastError()));
  }
}

LONG WINAPI EndWithTheException(EXCEPTION_POINTERS*) { return EXCEPTION_EXECUTE_HANDLER; }

// The loader's committed private memory (PagefileUsage, which Wine also
// fills for another process), read from outside; 0 when unknown.
unsigned long long LoaderPrivateBytes(HWND window) {
  DWORD loaderId = 0;
  GetWindowThreadProcessId(window, &loaderId);
  HANDLE loader = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, loaderId);
  if (loader == nullptr) return 0;
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  const BOOL ok = GetProcessMemoryInfo(loader, &counters, sizeof counters);
  CloseHandle(loader);
  return ok ? counters.PagefileUsage : 0;
}

// Every kind of request `count` times, each one synchronous; the language
// requests alternate between entries 1 and 0, so entry 0 is asked last.
void Flood(HWND window, unsigned count, TReport& report) {
  const struct {
    UINT message;
    WPARAM wParam;
  } kinds[] = {{kLoaderRequestMessage, 10000}, {kLoaderRequestMessage, 10001}, {kLoaderRequestMessage, 12345},
               {WM_QUERYENDSESSION, 0}};
  // A first round, so that whatever the loader sets up on first use is
  // there before its memory is measured.
  for (const auto& kind : kinds) SendMessageA(window, kind.message, kind.wParam, 1);
  const unsigned long long before = LoaderPrivateBytes(window);
  unsigned long long answered = 0, nonzero = 0, failed = 0;
  DWORD slowest = 0;
  const DWORD start = GetTickCount();
  for (unsigned i = 0; i < count; ++i) {
    for (const auto& kind : kinds) {
      const DWORD sent = GetTickCount();
      DWORD_PTR result = 0;
      if (SendMessageTimeoutA(window, kind.message, kind.wParam, LPARAM((i + 1) % 2), SMTO_ABORTIFHUNG, 10000,
                              &result)) {
        ++answered;
        if (result != 0) ++nonzero;
      } else {
        ++failed;
      }
      if (GetTickCount() - sent > slowest) slowest = GetTickCount() - sent;
    }
  }
  report.Add("flood.ms", GetTickCount() - start);
  report.Add("flood.answered", answered);
  report.Add("flood.nonzero", nonzero);
  report.Add("flood.failed", failed);
  report.Add("flood.slowest.ms", slowest);
  report.Add("flood.memory.before", before);
  report.Add("flood.memory.after", LoaderPrivateBytes(window));
}

void Perform(const std::string& action, HWND window, TReport& report, const std::string& reportPath) {
  if (action == "restart") {
    Send(window, action, kLoaderRequestMessage, 10000, 0, report);
  } else if (StartsWith(action, "lang:")) {
    Send(window, action, kLoaderRequestMessage, 10001, std::strtol(action.c_str() + 5, nullptr, 10), report);
  } else if (StartsWith(action, "wparam:")) {
    Send(window, action, kLoaderRequestMessage, std::strtoul(action.c_str() + 7, nullptr, 10), 0, report);
  } else if (action == "queryend") {
    Send(window, action, WM_QUERYENDSESSION, 0, 0, report);
  } else if (action == "quit") {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    report.Add("answer.quit", PostThreadMessageA(thread, WM_QUIT, 0, 0) ? "posted" : "failed");
  } else if (StartsWith(action, "sleep:")) {
    Sleep(std::strtoul(action.c_str() + 6, nullptr, 10));
  } else if (StartsWith(action, "flood:")) {
    Flood(window, unsigned(std::strtoul(action.c_str() + 6, nullptr, 10)), report);
  } else if (action == "hang") {
    report.Add("pid", GetCurrentProcessId());
    if (!reportPath.empty()) report.WriteTo(reportPath);
    Sleep(INFINITE);
  } else if (action == "crash") {
    report.Add("crash", "now");
    if (!reportPath.empty()) report.WriteTo(reportPath);
    // No error box or debugger: the process just ends with the exception's code.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndWithTheException);
    *static_cast<volatile int*>(nullptr) = 1;
  } else {
    report.Add("unknown", action);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  TReport report;
  const char* commandLine = GetCommandLineA();
  report.Add("cmdline", commandLine);
  report.Add("tick.start", GetTickCount());
  char buffer[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  report.Add("exe", buffer);
  DescribeOwnDirectory(buffer, report);
  GetCurrentDirectoryA(sizeof buffer, buffer);
  report.Add("cwd", buffer);

  std::string reportPath;
  if (GetEnvironmentVariableA("VELL_ENGINE_REPORT", buffer, sizeof buffer) < sizeof buffer) reportPath = buffer;
  UINT exitCode = 0;
  THandshake handshake;
  std::vector<std::string> actions;
  const std::vector<std::string> arguments = SplitCommandLine(commandLine);
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (i == 1) handshake = ParseHandshake(a, report);
    if (StartsWith(a, "/report=")) reportPath = a.substr(8);
    if (StartsWith(a, "/exit=")) exitCode = UINT(std::strtoul(a.c_str() + 6, nullptr, 10));
    if (StartsWith(a, "/send=")) actions.push_back(a.substr(6));
  }
  report.Add("handshake", handshake.Present ? "yes" : "no");
  DescribeToken(report);
  if (handshake.Present) {
    InspectSource(handshake, report);
    if (handshake.Window != nullptr) DescribeWindow(handshake.Window, report);
  }
  for (const std::string& action : actions) Perform(action, handshake.Window, report, reportPath);
  report.Add("tick.end", GetTickCount());
  report.Add("done", "yes");
  if (!reportPath.empty()) report.WriteTo(reportPath);
  ExitProcess(exitCode);
}
