#pragma once
// The depfile of a build: one Make-style rule that names the setup as made
// from every file read, for GNU Make (`include`), Ninja and CMake
// (`DEPFILE`) to build the setup again when one of them changes.

#include <string>
#include <vector>

namespace vell {

struct TDepfileName {
  std::string Path;   // as written into the rule
  std::string Named;  // for messages: "the setup engine PATH"
};

// `path` as a word of the rule, escaped as gcc escapes its depfiles: a
// space as "\ " (doubling the backslashes before it), '#' as "\#" and '$'
// as "$$". Raises EBuildError with the reason when GNU Make or Ninja would
// read the word as another name, or as more than a name, whatever the
// escaping: a control character (a tab, a line break), one of
// ; | = * ? " ' & `, a '~' at its start, a '\' at its end, a '\' before
// '#', a part in parentheses at its end (Make's archive member) and, for
// the `target`, a '%' (Make's pattern rule); and a ':' other than a drive
// letter's on Windows, which CMake's Makefile generators lose.
std::string DepfileWord(const std::string& path, bool target);

// The rule "target: inputs...", one input per line. Raises EBuildError
// naming the first file that DepfileWord refuses, and why.
std::string DepfileRule(const TDepfileName& target, const std::vector<TDepfileName>& inputs);

}  // namespace vell
