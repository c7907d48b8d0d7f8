#include "toolkit/command/program.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>

#include "toolkit/command/utf16_win32.h"

namespace vell {
namespace {

struct TLocalFree {
  void operator()(void* p) const { LocalFree(p); }
};

// The length of `text` without a UTF-8 character cut short at its end.
size_t WholeCharacters(const std::string& text) {
  for (size_t back = 1; back <= 4 && back <= text.size(); ++back) {
    const unsigned char b = static_cast<unsigned char>(text[text.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    const size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

// A console shows what it is given in UTF-16; UTF-8 bytes would show
// through the console's code page. Lines are written whole, and a
// character is never split between two writes.
class TConsoleBuffer : public std::streambuf {
 public:
  explicit TConsoleBuffer(HANDLE console) : Console(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      Pending += char(c);
      if (c == '\n' || Pending.size() >= kFlushSize) Flush();
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Pending.append(s, size_t(n));
    if (Pending.size() >= kFlushSize || std::memchr(s, '\n', size_t(n))) Flush();
    return n;
  }
  int sync() override {
    Flush();
    return 0;
  }

 private:
  static constexpr size_t kFlushSize = 4096;

  void Flush() {
    const size_t whole = WholeCharacters(Pending);
    if (whole == 0) return;
    // Bytes that are not UTF-8 show as U+FFFD rather than stop the output.
    const int n = MultiByteToWideChar(CP_UTF8, 0, Pending.data(), int(whole), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, Pending.data(), int(whole), &wide[0], n);
    for (size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      if (!WriteConsoleW(Console, wide.data() + done, DWORD(wide.size() - done), &written, nullptr) || written == 0)
        break;
      done += written;
    }
    Pending.erase(0, whole);
  }

  HANDLE Console;
  std::string Pending;
};

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

void Prepare(std::ostream& stream, FILE* file, DWORD handleId) {
  const HANDLE handle = GetStdHandle(handleId);
  if (IsConsole(handle)) {
    stream.flush();
    // Lives until the process ends: the streams are flushed after every
    // static object of ours is gone.
    stream.rdbuf(new TConsoleBuffer(handle));
  } else {
    // Text mode would write "\r\n" for "\n": reports and depfiles are to be
    // the same bytes as on the host.
    _setmode(_fileno(file), _O_BINARY);
  }
}

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  const std::unique_ptr<wchar_t*, TLocalFree> argv(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> args;
  for (int i = 1; argv && i < count; ++i) args.push_back(Utf8FromWide(argv.get()[i]));
  return args;
}

void PrepareStandardStreams() {
  Prepare(std::cout, stdout, STD_OUTPUT_HANDLE);
  Prepare(std::cerr, stderr, STD_ERROR_HANDLE);
}

// The C library keeps the reason in errno, which FlushFailure reads.
std::string StandardOutputFailure() { return ""; }

bool StandardErrorIsTerminal() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

std::string RunningExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  try {
    return Utf8FromWide(path);
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace vell
