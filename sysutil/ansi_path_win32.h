#pragma once
// Paths the system gives in UTF-16 (the own module, TMP, TEMP,
// USERPROFILE, the Windows folder, full paths), in the form an ANSI
// program opens as the same file: ExactAnsiPath with the system's ANSI
// code page and short names.

#include <string>

#include "sysutil/ansi_path.h"

namespace vell {

// The short form of an existing path, GetShortPathNameW's; empty when that
// fails. A volume without 8.3 names gives back the long form.
using TShortPathStep = std::wstring (*)(const std::wstring& path);
std::wstring SystemShortPath(const std::wstring& path);

// ExactAnsiPath of `path`: empty when no ANSI name opens it. `shortPath`
// stands in for the system's short-name step.
std::string AnsiPathOf(const std::wstring& path, TShortPathStep shortPath);
std::string AnsiPathOf(const std::wstring& path);

// ANSI text (a path the loader made from exact pieces) in UTF-16.
std::wstring WideFromAnsi(const std::string& text);

}  // namespace vell
