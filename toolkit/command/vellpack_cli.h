#pragma once
// The `vellpack` command: `build` makes a setup executable, `inspect`
// checks one the way the loader will.

#include <iosfwd>
#include <string>
#include <vector>

namespace vell {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // bad input, or a file the loader rejects
constexpr int kExitUsage = 2;

// Runs the command for `args` (without the program name). Reports go to
// `out`, errors to `err`. Returns the exit status. `shareDir` is where the
// installation keeps loader.exe and languages/*.txt, the defaults of
// `build`; "" when there is none.
int RunVellpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::string& shareDir = "");

// share/vell beside the running executable's bin/, or "" when there is
// none (as in a build tree).
std::string InstalledShareDir();

}  // namespace vell
