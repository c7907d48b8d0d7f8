/*
 * Holds the active language's message table and its code page, and builds UTF-8 texts from them.
 * LoaderMessageText converts a stored entry from LoaderMessagesCodePage. FormatLoaderMessage first
 * converts its arguments from the system's ANSI code page, then substitutes them with
 * SubstituteArgs. The order keeps each part in its own code page until the two meet in UTF-8.
 */
#include "base/loader_messages.h"

#include "base/text.h"

namespace vell {

std::array<std::string, kLoaderMessageCount> LoaderMessages;
uint32_t LoaderMessagesCodePage = 0;

const char kBuiltInCorruptText[] =
    "The setup files are corrupted. Please obtain a new copy of the program.";

// Copies runs of text between percent signs and reads one character after each sign. For example,
// "%%%1" with args {"a"} gives "%" from "%%", then "a" from "%1", so "%a".
std::string SubstituteArgs(const std::string& text, const std::vector<std::string>& args) {
  std::string result;
  size_t pos = 0;
  for (;;) {
    const size_t percent = text.find('%', pos);
    if (percent == std::string::npos) {
      result.append(text, pos, std::string::npos);
      return result;
    }
    result.append(text, pos, percent - pos);
    pos = percent + 1;
    // Past the end this reads '\0', so a trailing '%' is kept as it is.
    const char c = pos < text.size() ? text[pos] : '\0';
    // Only one digit is read, and only if that argument exists. "%10" with one argument gives the
    // argument followed by "0", and "%4" with three arguments stays "%4".
    if (c >= '1' && c <= '9' && size_t(c - '1') < args.size()) {
      result += args[size_t(c - '1')];
      ++pos;
    } else {
      result += '%';
      if (c == '%') ++pos;
    }
  }
}

std::string LoaderMessageText(int number) {
  // The entry is stored in the active language's code page, which is 0 (the system's) before any
  // language is active.
  return CodePageToUtf8(LoaderMessagesCodePage, LoaderMessages[size_t(number)]);
}

std::string FormatLoaderMessage(int number, const std::vector<std::string>& args) {
  // Each part in its own code page: the message in the language's, the
  // arguments in the system's.
  std::vector<std::string> utf8Args;
  // Code page 0 is the system's ANSI code page, which the paths and other arguments are written
  // in.
  for (const std::string& arg : args) utf8Args.push_back(CodePageToUtf8(0, arg));
  return SubstituteArgs(LoaderMessageText(number), utf8Args);
}

std::string FormatLoaderMessage(int number, const std::string& arg) {
  return FormatLoaderMessage(number, std::vector<std::string>{arg});
}

}  // namespace vell
