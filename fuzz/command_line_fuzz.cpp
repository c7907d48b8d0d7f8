// The command line as the loader splits it, with its own options on top.
// Besides surviving any bytes, the split must agree with itself: the count,
// the indexed arguments and a walk with NextArgument name the same
// arguments, and the tail handed to the engine splits into the same
// arguments again, so the engine sees what the loader saw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "loader/engine_parameters.h"
#include "loader/loader_options.h"
#include "sysutil/command_line.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

std::vector<std::string> Walk(const char* commandLine) {
  std::vector<std::string> arguments;
  const char* p = commandLine;
  do {
    std::string argument;
    p = vell::NextArgument(p, argument);
    arguments.push_back(argument);
  } while (*p != 0);
  return arguments;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

bool FoldedPrefix(const std::string& argument, const std::string& prefix, bool whole) {
  if (whole ? argument.size() != prefix.size() : argument.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Upper(argument[i]) != Upper(prefix[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string commandLine(reinterpret_cast<const char*>(data), size);  // ends at the first NUL
  const char* line = commandLine.c_str();
  const std::vector<std::string> walked = Walk(line);
  const size_t count = vell::ArgumentCount(line);
  Require(count + 1 == walked.size());
  for (size_t i = 0; i <= count + 1; ++i) {
    Require(vell::ArgumentAt(line, int(i)) == (i < walked.size() ? walked[i] : std::string()));
  }

  const std::string tail = vell::ArgumentTail(line);
  Require(std::string(line).size() >= tail.size() &&
          std::string(line).compare(std::string(line).size() - tail.size(), tail.size(), tail) == 0);
  const std::string relayed = "engine.tmp " + tail;
  const std::vector<std::string> seenByEngine = Walk(relayed.c_str());
  Require(std::vector<std::string>(seenByEngine.begin() + 1, seenByEngine.end()) ==
          std::vector<std::string>(walked.begin() + 1, walked.end()));

  const std::vector<std::string> arguments(walked.begin() + 1, walked.end());
  const vell::TLoaderOptions options = vell::ParseLoaderOptions(arguments);
  bool suppressed = false;
  std::string lang;
  for (const std::string& a : arguments) {
    if (FoldedPrefix(a, "/SP-", true) || FoldedPrefix(a, "/SPAWNWND=", false)) {
      suppressed = true;
    } else if (FoldedPrefix(a, "/Lang=", false)) {
      lang = a.substr(6);
    }
  }
  Require(options.StartupPromptSuppressed == suppressed);
  Require(options.LangOptionValue == lang);

  // The handshake keeps the tail byte for byte at its end.
  const std::string parameters = vell::EngineParameters(0x1002C, 0x80000000u, 7, "C:\\a b\\setup.exe", tail);
  Require(parameters.size() >= tail.size() + 1 &&
          parameters.compare(parameters.size() - tail.size(), tail.size(), tail) == 0);
  return 0;
}
