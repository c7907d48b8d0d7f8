// The demo setup engine. The loader starts it with the handshake parameter
// /SL5="$<window>,<header offset>,<file data offset>,<loader file>" and its
// own arguments after it; the engine reports what it got and checks that
// the offsets lead back into the loader's file. The report goes to the file
// named by %VELL_DEMO_REPORT% (a GUI program has no console to print to
// under Wine), or into a message box when that is not set.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "container/offset_table.h"

namespace {

struct THandshake {
  bool Found = false;
  std::string Text;  // between the quotes
  uint32_t Window = 0;
  uint32_t HeaderOffset = 0;
  uint32_t FileDataOffset = 0;
  std::string LoaderFileName;
  std::string Tail;  // the loader's own arguments
};

// The program name ends at its closing quote or, unquoted, at a blank.
const char* SkipProgramName(const char* p) {
  if (*p == '"') {
    const char* end = std::strchr(p + 1, '"');
    p = end ? end + 1 : p + std::strlen(p);
  } else {
    while (*p != 0 && uint8_t(*p) > 0x20) ++p;
  }
  while (*p != 0 && uint8_t(*p) <= 0x20) ++p;
  return p;
}

// Offsets of 2 GiB and more arrive as negative decimals.
bool ParseOffset(const std::string& text, uint32_t& value) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || v < -2147483648LL || v > 4294967295LL) return false;
  value = uint32_t(v);
  return true;
}

THandshake ParseHandshake(const char* arguments) {
  THandshake h;
  static const char kPrefix[] = "/SL5=\"";
  if (std::strncmp(arguments, kPrefix, sizeof kPrefix - 1) != 0) return h;
  const char* text = arguments + sizeof kPrefix - 1;
  const char* close = std::strchr(text, '"');
  if (!close) return h;
  h.Text.assign(text, close);
  h.Tail = close[1] == ' ' ? close + 2 : close + 1;
  // "$HEX,DEC,DEC,NAME"; the name may hold commas.
  const size_t c1 = h.Text.find(',');
  const size_t c2 = c1 == std::string::npos ? c1 : h.Text.find(',', c1 + 1);
  const size_t c3 = c2 == std::string::npos ? c2 : h.Text.find(',', c2 + 1);
  if (h.Text.empty() || h.Text[0] != '$' || c3 == std::string::npos) return h;
  char* end = nullptr;
  const std::string window = h.Text.substr(1, c1 - 1);
  const unsigned long w = std::strtoul(window.c_str(), &end, 16);
  if (window.empty() || *end != 0) return h;
  h.Window = uint32_t(w);
  if (!ParseOffset(h.Text.substr(c1 + 1, c2 - c1 - 1), h.HeaderOffset) ||
      !ParseOffset(h.Text.substr(c2 + 1, c3 - c2 - 1), h.FileDataOffset))
    return h;
  h.LoaderFileName = h.Text.substr(c3 + 1);
  h.Found = true;
  return h;
}

std::string CheckSignature(const THandshake& h) {
  HANDLE file = CreateFileA(h.LoaderFileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "cannot open the loader's file (error " + std::to_string(GetLastError()) + ")";
  std::string result;
  LARGE_INTEGER at;
  at.QuadPart = h.HeaderOffset;
  uint8_t signature[vell::kSetupDataSignatureSize];
  DWORD read = 0;
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !ReadFile(file, signature, sizeof signature, &read, nullptr)) {
    result = "cannot read the loader's file (error " + std::to_string(GetLastError()) + ")";
  } else if (read == sizeof signature && std::memcmp(signature, vell::kSetupDataSignature, sizeof signature) == 0) {
    result = "opened the loader's file; the 64-byte setup data signature is at the header offset";
  } else {
    result = "opened the loader's file, but the setup data signature is NOT at the header offset";
  }
  CloseHandle(file);
  return result;
}

std::string DescribeWindow(uint32_t handle) {
  HWND window = reinterpret_cast<HWND>(uintptr_t(handle));
  if (!IsWindow(window)) return "not a window";
  char title[256] = "";
  GetWindowTextA(window, title, sizeof title);
  return std::string("a window titled \"") + title + "\"";
}

std::string Report() {
  const char* commandLine = GetCommandLineA();
  std::string r = "command line:      " + std::string(commandLine) + "\r\n";
  char buffer[MAX_PATH * 2];
  if (GetModuleFileNameA(nullptr, buffer, sizeof buffer)) r += "engine file:       " + std::string(buffer) + "\r\n";
  if (GetCurrentDirectoryA(sizeof buffer, buffer)) r += "current directory: " + std::string(buffer) + "\r\n";
  const THandshake h = ParseHandshake(SkipProgramName(commandLine));
  if (!h.Found) return r + "handshake:         no valid /SL5= parameter\r\n";
  char window[16];
  wsprintfA(window, "$%X", h.Window);
  r += "handshake:         /SL5=\"" + h.Text + "\"\r\n";
  r += "  loader window:   " + std::string(window) + ", " + DescribeWindow(h.Window) + "\r\n";
  r += "  header offset:   " + std::to_string(h.HeaderOffset) + "\r\n";
  r += "  file data at:    " + std::to_string(h.FileDataOffset) + "\r\n";
  r += "  loader file:     " + h.LoaderFileName + "\r\n";
  r += "loader arguments:  " + h.Tail + "\r\n";
  r += "signature check:   " + CheckSignature(h) + "\r\n";
  return r;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::string report = Report();
  char path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("VELL_DEMO_REPORT", path, sizeof path);
  if (n == 0 || n >= sizeof path) {
    MessageBoxA(nullptr, report.c_str(), "Demo setup engine", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  WriteFile(file, report.data(), DWORD(report.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
