#include "toolkit/command/depfile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

// Ninja ends a word at these, Make reads = as a variable's value and ; as
// the start of a recipe; no escape helps in both.
constexpr char kNeverCarried[] = ";|=*?\"'&`";

#ifdef _WIN32
constexpr bool kDriveLetters = true;
#else
constexpr bool kDriveLetters = false;
#endif

std::string Quoted(char c) { return std::string("'") + c + "'"; }

std::string ControlCharacter(char c) {
  if (c == '\t') return "a tab";
  if (c == '\n') return "a line break";
  if (c == '\r') return "a carriage return";
  char text[40];
  std::snprintf(text, sizeof text, "a control character (U+%04X)", unsigned(uint8_t(c)));
  return text;
}

bool IsDriveColon(const std::string& path, size_t at) {
  const char letter = path[0];
  return kDriveLetters && at == 1 && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) &&
         (path.size() == 2 || path[2] == '\\' || path[2] == '/');
}

}  // namespace

std::string DepfileWord(const std::string& path, bool target) {
  if (!path.empty() && path.front() == '~') throw EBuildError("it begins with '~', which Make reads as a home folder");
  if (!path.empty() && path.back() == '\\') throw EBuildError("it ends in '\\'");
  if (!path.empty() && path.back() == ')' && path.find('(') != std::string::npos)
    throw EBuildError("it ends in a part in parentheses, which Make reads as a member of an archive");
  std::string word;
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (uint8_t(c) < 0x20 || c == 0x7F) throw EBuildError("it holds " + ControlCharacter(c));
    if (std::strchr(kNeverCarried, c)) throw EBuildError("it holds " + Quoted(c));
    // Make and Ninja both read "\:", but CMake's Makefile generators copy
    // the names into a rule of their own without it.
    if (c == ':' && !IsDriveColon(path, i)) throw EBuildError("it holds ':'");
    if (target && c == '%') throw EBuildError("it holds '%', which makes Make's rule a pattern");
    if (c == '#' && i > 0 && path[i - 1] == '\\') throw EBuildError("it holds '\\' before '#'");
    if (c == ' ') {
      // Make reads 2N+1 backslashes before a space as N and the space.
      for (size_t b = i; b > 0 && path[b - 1] == '\\'; --b) word += '\\';
      word += '\\';
    } else if (c == '#') {
      word += '\\';
    } else if (c == '$') {
      word += '$';
    }
    word += c;
  }
  return word;
}

std::string DepfileRule(const TDepfileName& target, const std::vector<TDepfileName>& inputs) {
  const auto word = [](const TDepfileName& name, bool isTarget) {
    try {
      return DepfileWord(name.Path, isTarget);
    } catch (const EBuildError& e) {
      throw EBuildError("--depfile: " + name.Named + " cannot be named in a depfile that Make and Ninja read alike: " +
                        e.what() + "; rename it, or build without --depfile");
    }
  };
  std::string rule = word(target, true) + ":";
  for (const TDepfileName& input : inputs) rule += " \\\n  " + word(input, false);
  return rule + "\n";
}

}  // namespace vell
