/*
 * Checks DepfileWord against a table of paths, where each is either escaped to an expected word or
 * refused with its exact reason. Also checks that DepfileRule puts each input on a continued line
 * of its own and wraps a refusal with the file's name and the advice.
 */
#include "toolkit/command/depfile.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

// Each name as gcc writes it, or refused with the reason. What GNU Make and
// Ninja really read back is tested in vellpack_cli_native_test.cpp.
TEST(Depfile, EscapesOrRefusesEachName) {
  const struct {
    std::string path;
    bool target;
    std::string word;     // "" when refused
    std::string refusal;  // the reason
  } cases[] = {
      {"plain/setup.exe", true, "plain/setup.exe", ""},
      {"a b", false, "a\\ b", ""},
      {"a\\ b", false, "a\\\\\\ b", ""},      // 2N+1 backslashes: N of them and the space
      {"a\\\\ b", false, "a\\\\\\\\\\ b", ""},
      {"a\\b", false, "a\\b", ""},            // other backslashes stay as they are
      {"#1$x", false, "\\#1$$x", ""},
      {"100%", false, "100%", ""},
      {"[x](y)z!@,{}~", false, "[x](y)z!@,{}~", ""},
      {"\xC3\xA9t\xC3\xA9", false, "\xC3\xA9t\xC3\xA9", ""},
      {"a\tb", false, "", "it holds a tab"},
      {"a\nb", false, "", "it holds a line break"},
      {"a\rb", false, "", "it holds a carriage return"},
      {"a\x01" "b", false, "", "it holds a control character (U+0001)"},
      {"a\x7F", false, "", "it holds a control character (U+007F)"},
      {"a;b", false, "", "it holds ';'"},
      {"a|b", false, "", "it holds '|'"},
      {"a=b", false, "", "it holds '='"},
      {"a*b", false, "", "it holds '*'"},
      {"a?b", false, "", "it holds '?'"},
      {"a\"b", false, "", "it holds '\"'"},
      {"a'b", false, "", "it holds '''"},
      {"a&b", false, "", "it holds '&'"},
      {"a`b", false, "", "it holds '`'"},
      {"~/a", false, "", "it begins with '~', which Make reads as a home folder"},
      {"a\\", false, "", "it ends in '\\'"},
      {"a:b", false, "", "it holds ':'"},
#ifdef _WIN32
      {"C:\\x y", false, "C:\\x\\ y", ""},  // a drive letter's colon is the one Make and CMake know
#else
      {"C:/x", false, "", "it holds ':'"},
#endif
      {"ab:", false, "", "it holds ':'"},
      {"a\\#b", false, "", "it holds '\\' before '#'"},
      {"lib(member)", false, "", "it ends in a part in parentheses, which Make reads as a member of an archive"},
      {"100%.exe", true, "", "it holds '%', which makes Make's rule a pattern"},
  };
  for (const auto& c : cases) {
    // Each failure carries the path, so the row of the table that failed can be found.
    SCOPED_TRACE(c.path);
    if (c.refusal.empty()) {
      EXPECT_EQ(DepfileWord(c.path, c.target), c.word);
      continue;
    }
    // A refused path must raise EBuildError, and returning normally counts as a failure. The
    // message must match word for word.
    try {
      DepfileWord(c.path, c.target);
      ADD_FAILURE() << "not refused";
    } catch (const EBuildError& e) {
      EXPECT_EQ(std::string(e.what()), c.refusal);
    }
  }
}

TEST(Depfile, RuleNamesTheFileItRefuses) {
  // The target's space and the input's '#' are escaped. Each input follows a space, a backslash, a
  // line break and two spaces.
  EXPECT_EQ(DepfileRule({"out put", "the setup out put"}, {{"a", "the loader a"}, {"b#", "the setup engine b#"}}),
            "out\\ put: \\\n  a \\\n  b\\#\n");
  try {
    // The refused name is the second input, so the message must carry its Named text and no
    // other's.
    DepfileRule({"setup.exe", "the setup setup.exe"}, {{"a", "the loader a"}, {"x;y", "the file data x;y"}});
    ADD_FAILURE() << "not refused";
  } catch (const EBuildError& e) {
    EXPECT_EQ(std::string(e.what()),
              "--depfile: the file data x;y cannot be named in a depfile that Make and Ninja read alike: it holds "
              "';'; rename it, or build without --depfile");
  }
}

}  // namespace
}  // namespace vell
