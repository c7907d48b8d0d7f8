#pragma once
// The two registry reads of the language detection.

#include <windows.h>

#include <string>

#include "base/handles_win32.h"

namespace vell {

// RegOpenKeyExA for reading values, in the system's default view; returns
// its result and, on ERROR_SUCCESS, the key in `key`.
LONG OpenRegKey(HKEY rootKey, const char* subKey, TRegKey& key);

// A string value (REG_SZ or REG_EXPAND_SZ, not expanded) without its
// trailing NULs. Returns false and leaves `text` alone when the value is
// missing, of another type or unreadable; raises EOutOfMemory for a size of
// 0x70000000 bytes or more.
bool QueryRegString(HKEY key, const char* valueName, std::string& text);

// The same with RegQueryValueExA replaced, for tests of what a real
// registry cannot be made to do (a value that grows between two queries).
using TRegQueryValueFunc = LONG(WINAPI*)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
bool QueryRegStringWith(TRegQueryValueFunc queryValue, HKEY key, const char* valueName, std::string& text);

}  // namespace vell
