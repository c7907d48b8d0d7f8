#pragma once
// Paths the system gives in UTF-16 (the own module, TMP, TEMP,
// USERPROFILE, the Windows folder), in the form an ANSI program can open.

#include <string>

namespace vell {

// `path` in the ANSI code page when that holds it exactly (no default
// character, no best-fit stand-in) in fewer than MAX_PATH bytes: the same
// bytes the ANSI function gives. Otherwise its short (8.3) form, when that
// converts the same way. Otherwise empty, and the caller falls back to the
// ANSI function. A path that does not exist has no short form.
std::string AnsiPathOf(const std::wstring& path);

}  // namespace vell
