#pragma once
// A stand-in system for the choice of a path's ANSI form: a code page of
// the 256 Latin-1 characters, and a volume whose short names are kept,
// given back long (no 8.3 names) or not given at all.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "sysutil/ansi_path.h"

namespace vell::testing {

enum TShortNames {
  snKept,      // the short name of each component, from ShortName
  snLongName,  // a volume without 8.3 names: the long path comes back
  snFails,     // the system cannot tell
};

class TLatin1AnsiPaths : public TAnsiPathSystem {
 public:
  // `shortName` gives a component's short name (itself when it has none).
  TLatin1AnsiPaths(TShortNames mode, std::function<std::wstring(const std::wstring&)> shortName)
      : Mode(mode), ShortName(std::move(shortName)) {}

  bool ToExactAnsi(const std::wstring& text, std::string& ansi) const override {
    ansi.clear();
    for (wchar_t c : text) {
      if (uint32_t(c) > 0xFF) return false;
      ansi += char(c);
    }
    return true;
  }

  std::wstring ShortPath(const std::wstring& path) const override {
    if (Mode == snFails) return std::wstring();
    if (Mode == snLongName) return path;
    std::wstring result, component;
    for (size_t i = 0; i <= path.size(); ++i) {
      if (i < path.size() && path[i] != L'\\' && path[i] != L'/') {
        component += path[i];
        continue;
      }
      result += component.empty() ? component : ShortName(component);
      if (i < path.size()) result += path[i];
      component.clear();
    }
    return result;
  }

 private:
  TShortNames Mode;
  std::function<std::wstring(const std::wstring&)> ShortName;
};

}  // namespace vell::testing
