/*
 * Splits a command line byte by byte: NextArgument measures an argument in one ScanArgument pass
 * and copies it in a second, and every other function repeats that step from the line's start.
 */
#include "sysutil/command_line.h"

namespace vell {
namespace {

// The terminating zero is not a blank, so skipping blanks stops at the line's end.
bool IsBlank(char byte) { return byte != '\0' && uint8_t(byte) <= 0x20; }

}  // namespace

const char* ScanArgument(const char* p, char* destination, size_t& length) {
  length = 0;
  bool quoting = false;
  while (*p != '\0' && (quoting || uint8_t(*p) > 0x20)) {
    if (*p == '"') {
      quoting = !quoting;
    } else {
      if (destination != nullptr) destination[length] = *p;
      ++length;
    }
    ++p;
  }
  return p;
}

const char* NextArgument(const char* p, std::string& argument) {
  size_t length = 0;
  ScanArgument(p, nullptr, length);
  argument.assign(length, '\0');
  const char* end = ScanArgument(p, &argument[0], length);
  while (IsBlank(*end)) ++end;
  return end;
}

size_t ArgumentCount(const char* commandLine) {
  std::string argument;
  const char* p = NextArgument(commandLine, argument);
  size_t count = 0;
  // The program name is read before the loop, so it is not counted.
  while (*p != '\0') {
    ++count;
    p = NextArgument(p, argument);
  }
  return count;
}

std::string ArgumentAt(const char* commandLine, int n) {
  std::string argument;
  if (n < 0) return argument;
  const char* p = commandLine;
  for (;;) {
    if (*p == '\0') return std::string();
    p = NextArgument(p, argument);
    if (n-- == 0) return argument;
  }
}

std::string ArgumentTail(const char* commandLine) {
  std::string programName;
  return NextArgument(commandLine, programName);
}

}  // namespace vell
