#include "loader/loader_options.h"

#include "setupdata/language.h"

namespace vell {
namespace {

// The argument's first prefix.size() bytes (all of it when shorter) equal
// `prefix` under the name rule.
bool StartsWithOption(const std::string& argument, const std::string& prefix) {
  return SameLanguageName(argument.substr(0, prefix.size()), prefix);
}

}  // namespace

TLoaderOptions ParseLoaderOptions(const std::vector<std::string>& arguments) {
  static const std::string kLangPrefix = "/Lang=";
  TLoaderOptions options;
  for (const std::string& argument : arguments) {
    if (SameLanguageName(argument, "/SP-") || StartsWithOption(argument, "/SPAWNWND=")) {
      options.StartupPromptSuppressed = true;
    } else if (StartsWithOption(argument, kLangPrefix)) {
      options.LangOptionValue = argument.substr(kLangPrefix.size());
    }
  }
  return options;
}

}  // namespace vell
