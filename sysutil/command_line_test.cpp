/*
 * Checks the splitting rules against a table of command lines, each with its expected arguments
 * from the program name on and its tail, and checks the scan's end and length directly.
 */
#include "sysutil/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace vell {
namespace {

struct TCommandLineCase {
  const char* CommandLine;
  std::vector<std::string> Arguments;  // from argument 0, the program name as typed
  const char* Tail;
};

// A line starting with a blank gives an empty program name, and an empty line gives no arguments
// at all.
const TCommandLineCase kCases[] = {
    {"prog a \"b c\" d", {"prog", "a", "b c", "d"}, "a \"b c\" d"},
    {"\"C:\\My Files\\setup.exe\" /SP-", {"C:\\My Files\\setup.exe", "/SP-"}, "/SP-"},
    {"prog \"\"", {"prog", ""}, "\"\""},
    {"prog a\"b c\"d", {"prog", "ab cd"}, "a\"b c\"d"},
    {"prog \"a b", {"prog", "a b"}, "\"a b"},
    {"prog a  ", {"prog", "a"}, "a  "},
    {"prog", {"prog"}, ""},
    {"prog \t\r\n", {"prog"}, ""},
    {" prog a", {"", "prog", "a"}, "prog a"},
    {"", {}, ""},
    // No escape character; bytes above 0x7F are ordinary.
    {"p \\\"x y\\\" \xE9\x5C", {"p", "\\x y\\", "\xE9\x5C"}, "\\\"x y\\\" \xE9\x5C"},
    {"p \x01" "a\x1F" "b", {"p", "a", "b"}, "a\x1F" "b"},
};

TEST(CommandLine, Table) {
  for (const TCommandLineCase& c : kCases) {
    SCOPED_TRACE(c.CommandLine);
    // A row with no arguments has no program name, so its count is zero; subtracting one from the
    // size would wrap.
    const size_t count = c.Arguments.empty() ? 0 : c.Arguments.size() - 1;
    EXPECT_EQ(ArgumentCount(c.CommandLine), count);
    for (size_t i = 0; i < c.Arguments.size(); ++i)
      EXPECT_EQ(ArgumentAt(c.CommandLine, int(i)), c.Arguments[i]) << "argument " << i;
    EXPECT_EQ(ArgumentAt(c.CommandLine, int(c.Arguments.size())), "");
    EXPECT_EQ(ArgumentAt(c.CommandLine, int(c.Arguments.size()) + 2), "");
    EXPECT_EQ(ArgumentTail(c.CommandLine), c.Tail);
  }
}

TEST(CommandLine, ScanStopsAtTheFirstBlankOutsideQuotes) {
  const char* line = "a\"b c\"d e";
  size_t length = 99;
  // The scan ends at the blank before e, offset 7, and keeps five bytes once both quotes are
  // dropped.
  EXPECT_EQ(ScanArgument(line, nullptr, length), line + 7);
  EXPECT_EQ(length, 5u);
  char copy[8] = {};
  ScanArgument(line, copy, length);
  EXPECT_STREQ(copy, "ab cd");
  EXPECT_EQ(ArgumentAt(line, -1), "");
}

}  // namespace
}  // namespace vell
