#pragma once
// What the vellpack program takes from the system it runs on: its
// arguments, the standard streams and its own place. Every text and path
// inside the toolkit is UTF-8, on Windows too, where the system's own form
// is UTF-16.

#include <string>
#include <vector>

namespace vell {

// The arguments after the program's name, as UTF-8. On Windows they are
// read from the UTF-16 command line, so that a name the ANSI code page
// cannot hold arrives whole; `argc` and `argv` are then not used. Raises
// EBuildError for an argument that is not valid Unicode.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Readies std::cout and std::cerr for UTF-8 text. On Windows they write
// bytes as they are ("\n" stays one byte, as on the host), and a console
// is written in UTF-16 so that any character shows. On the host std::cout
// writes to its descriptor through a buffer of its own, which keeps the
// reason of a write that fails.
void PrepareStandardStreams();

// The system's reason why a write to standard output failed, once one
// has; "" when none has, or where the system does not keep it.
std::string StandardOutputFailure();

// Whether standard error is a terminal (on Windows a console), where a
// progress line may be redrawn in place.
bool StandardErrorIsTerminal();

// The running program's own file (UTF-8), or "" when the system does not
// say.
std::string RunningExecutablePath();

}  // namespace vell
