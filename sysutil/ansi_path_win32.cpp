#include <windows.h>

#include "base/text_win32.h"
#include "sysutil/ansi_path_win32.h"

namespace vell {
namespace {

// For a UTF-8 (or GB 18030) ANSI code page Windows takes no flag but
// WC_ERR_INVALID_CHARS and no used-default pointer: WC_NO_BEST_FIT_CHARS
// makes the call fail there (Wine is laxer).
bool TakesNoBestFitFlag(UINT codePage) { return codePage == CP_UTF8 || codePage == 54936; }

class TSystemAnsiPaths : public TAnsiPathSystem {
 public:
  explicit TSystemAnsiPaths(TShortPathStep shortPath) : ShortPathStep(shortPath) {}

  bool ToExactAnsi(const std::wstring& text, std::string& ansi) const override {
    const UINT codePage = GetACP();
    // The round trip below catches what the flags would, stand-ins and
    // look-alikes alike; the flags only fail such text sooner.
    ansi = WideToCodePage(codePage, TakesNoBestFitFlag(codePage) ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
                          text.data(), text.size());
    if (ansi.empty()) return text.empty();
    // Exact only when the system reads the bytes back as the same text.
    return CodePageToWide(codePage, MB_ERR_INVALID_CHARS, ansi) == text;
  }

  std::wstring ShortPath(const std::wstring& path) const override { return ShortPathStep(path); }

 private:
  TShortPathStep ShortPathStep;
};

}  // namespace

std::wstring SystemShortPath(const std::wstring& path) {
  std::wstring shortPath(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetShortPathNameW(path.c_str(), &shortPath[0], DWORD(shortPath.size()));
    if (n == 0) return std::wstring();
    if (n < shortPath.size()) {
      shortPath.resize(n);
      return shortPath;
    }
    // Too small: n is the size needed, the terminating zero included.
    shortPath.assign(n, L'\0');
  }
}

std::string AnsiPathOf(const std::wstring& path, TShortPathStep shortPath) {
  return ExactAnsiPath(path, TSystemAnsiPaths(shortPath));
}

std::string AnsiPathOf(const std::wstring& path) { return AnsiPathOf(path, SystemShortPath); }

std::wstring WideFromAnsi(const std::string& text) { return CodePageToWide(CP_ACP, 0, text); }

}  // namespace vell
