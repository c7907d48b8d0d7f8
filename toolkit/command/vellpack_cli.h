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
constexpr int kExitCannotRead = 3;  // inspect: the file cannot be read at all

// Runs the command for `args` (without the program name), each "@FILE"
// replaced by the arguments FILE holds, one per line. Reports go to
// `out`, errors, warnings and progress to `err`. Returns the exit status.
// `shareDir` is where an installation keeps loader.exe and languages/*.txt,
// the defaults of `build`, whether it exists or not; "" when unknown.
// Progress is shown only when `errIsTerminal`.
int RunVellpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::string& shareDir = "", bool errIsTerminal = false);

// The whole program: RunVellpack with std::cout and std::cerr, then the
// check that both took everything written to them (a full disk, a closed
// pipe), which turns an exit status of 0 into 1.
int RunVellpackProgram(const std::vector<std::string>& args, const std::string& shareDir, bool errIsTerminal);

// share/vell beside the running executable's bin/ (it may not exist, as
// in a build tree), or "" when the executable's path is unknown.
std::string InstalledShareDir();

}  // namespace vell
