#pragma once
// Response files: "@FILE" on the command line stands for the arguments in
// FILE, one per line, as Windows tools take command lines longer than the
// system allows.

#include <string>
#include <vector>

namespace vell {

// `args` with every "@FILE" before a "--" replaced by the lines of FILE:
// UTF-8 (a byte order mark skipped), a CR before the LF dropped, empty
// lines skipped, every other line one argument as it is, blanks included,
// and not read as a response file again. Raises EBuildError naming the
// file (and the line) when it cannot be read, is UTF-16, or holds a NUL
// byte or bytes that are not UTF-8.
std::vector<std::string> ExpandResponseFiles(const std::vector<std::string>& args);

}  // namespace vell
