#pragma once
// The loader's own command-line options. They stay on the command line:
// the engine receives them with the rest of the command tail.

#include <string>
#include <vector>

namespace vell {

struct TLoaderOptions {
  // "/SP-", or any argument that starts with "/SPAWNWND=".
  bool StartupPromptSuppressed = false;
  // The value of the last "/Lang=" argument; empty when none was given.
  std::string LangOptionValue;
};

// Reads `arguments` (arguments 1 to n, quotes already removed) in order.
// Option names match with ASCII-only case folding; the locale plays no part.
TLoaderOptions ParseLoaderOptions(const std::vector<std::string>& arguments);

}  // namespace vell
