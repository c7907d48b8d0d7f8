#pragma once
// The process's command line as a list of arguments: split at blanks
// (bytes 0x01-0x20), with double quotes grouping and removed and no escape
// character. Byte by byte, without lead-byte tests. The portable forms
// take the command line; the Windows forms ask GetCommandLineA each time.

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include "sysutil/ansi_path_win32.h"
#endif

namespace vell {

// Scans the argument at `p` up to the terminating zero or the first blank
// outside quotes, and returns that end. `length` receives the argument's
// length; `destination`, when not null, its bytes.
const char* ScanArgument(const char* p, char* destination, size_t& length);

// The argument at `p` in `argument`; returns the position of the next
// argument (blanks stepped over) or of the terminating zero. `p` must be
// the start of the command line or a position returned earlier.
const char* NextArgument(const char* p, std::string& argument);

// The number of arguments after the program name.
size_t ArgumentCount(const char* commandLine);
// Argument n as the command line has it (0 is the program name as typed);
// empty when there is no argument n.
std::string ArgumentAt(const char* commandLine, int n);
// Everything after the program name and the blanks behind it, unchanged.
std::string ArgumentTail(const char* commandLine);

#ifdef _WIN32
size_t ArgumentCount();
// Argument 0 is the module's full file name, not the command line's text:
// OwnFileName of its UTF-16 name.
std::string ArgumentAt(int n);
std::string ArgumentTail();

// The name by which the ANSI functions open exactly the module's file
// `moduleName` (AnsiPathOf it, with `shortPath` as its short-name step);
// GetModuleFileNameA's when `moduleName` is empty, as the older platform
// gives it. Raises Exception naming the file when no ANSI name opens it.
std::string OwnFileName(const std::wstring& moduleName, TShortPathStep shortPath);
#endif

}  // namespace vell
