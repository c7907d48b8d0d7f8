#pragma once
// Whole-file reading and writing for the builder's command line. Paths are
// UTF-8 on every system.

#include <string>
#include <string_view>
#include <vector>

namespace vell {

// The bytes of the file at `path`. Raises EBuildError naming `what` (for
// example "loader") and the path when it cannot be read.
std::string ReadInputFile(const std::string& path, const std::string& what);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so
// that `path` holds either its old contents or all of the new ones, never a
// part. Raises EBuildError and removes the new file on any failure. Before
// anything is written it refuses an existing `path` that is not a regular
// file (a folder, a device) or that is one of `inputs` under any name. On
// Windows, Ctrl-C, Ctrl-Break or closing the console while the new file
// exists removes it.
void WriteFileReplacing(const std::string& path, std::string_view bytes,
                        const std::vector<std::string>& inputs = {});

}  // namespace vell
