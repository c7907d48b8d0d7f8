#include "toolkit/command/response_files.h"

#include "toolkit/command/file_io.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/texts/utf8.h"

namespace vell {
namespace {

// The largest response file: far more arguments than any command line.
constexpr uint64_t kLargestResponseFile = 4 << 20;

// The arguments of response file `path` (given as "@path"): one per line,
// UTF-8, a CR before the LF dropped, empty lines skipped. Its lines are
// taken as they are, blanks included, and not read as response files
// again.
std::vector<std::string> ResponseFileArguments(const std::string& path) {
  std::string text;
  {
    TInputFile file(path, "response file");
    text = file.ReadAll(kLargestResponseFile, "is larger than 4 MiB");
  }
  const std::string named = "the response file " + path;
  if (LooksLikeUtf16(text)) throw EBuildError(named + " is UTF-16, not UTF-8; save it as UTF-8");
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<std::string> args;
  int lineNumber = 0;
  for (size_t start = 0; start < text.size();) {
    ++lineNumber;
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string at = path + ":" + std::to_string(lineNumber) + ": ";
    if (line.find('\0') != std::string::npos) throw EBuildError(at + "the line holds a NUL byte");
    if (!IsValidUtf8(line)) throw EBuildError(at + "the line is not valid UTF-8");
    if (!line.empty()) args.push_back(line);
  }
  return args;
}

}  // namespace

std::vector<std::string> ExpandResponseFiles(const std::vector<std::string>& args) {
  std::vector<std::string> expanded;
  bool ended = false;
  for (const std::string& arg : args) {
    if (ended || arg.size() < 2 || arg[0] != '@') {
      expanded.push_back(arg);
      ended |= arg == "--";
      continue;
    }
    for (std::string& inner : ResponseFileArguments(arg.substr(1))) {
      ended |= inner == "--";
      expanded.push_back(std::move(inner));
    }
  }
  return expanded;
}

}  // namespace vell
