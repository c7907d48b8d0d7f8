#pragma once
// Whole-file reading and writing for the builder's command line.

#include <string>
#include <string_view>

namespace vell {

// The bytes of the file at `path`. Raises EBuildError naming `what` (for
// example "loader") and the path when it cannot be read.
std::string ReadInputFile(const std::string& path, const std::string& what);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so
// that `path` holds either its old contents or all of the new ones, never a
// part. Raises EBuildError and removes the new file on any failure.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace vell
