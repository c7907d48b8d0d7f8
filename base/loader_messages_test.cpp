/*
 * Tests SubstituteArgs against a table of percent-sign cases. It also tests FormatLoaderMessage on
 * entries a test sets in the shared LoaderMessages, using a fixture that restores the whole table
 * when each test ends.
 */
#include "base/loader_messages.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

TEST(SubstituteArgsTest, PercentRules) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Args;
    const char* Expected;
  };
  const std::vector<std::string> three = {"a", "b", "c"};
  // "%10" shows that only one digit is read, and the "%2 inside" case shows that an inserted
  // argument is not scanned again.
  const TCase cases[] = {
      {"no references", three, "no references"},
      {"%1-%2-%3", three, "a-b-c"},
      {"%3%1", three, "ca"},
      {"%4 stays with three", three, "%4 stays with three"},
      {"ends in %", three, "ends in %"},
      {"%x and %0", three, "%x and %0"},
      {"100%%", three, "100%"},
      {"%%1", three, "%1"},
      {"%%%1", three, "%a"},
      {"%", {}, "%"},
      {"%1 %9 %% %%%", {}, "%1 %9 % %%"},
      {"%1", {"%2 inside"}, "%2 inside"},
      {"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "nine", "ten"}, "nine"},
      {"%10", {"one"}, "one0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SubstituteArgs(c.Text, c.Args), c.Expected) << c.Text;
  }
}

// Restores every message when a test that sets some ends.
class FormatLoaderMessageTest : public ::testing::Test {
 protected:
  // Puts back the table copied when the fixture was built, so entries one test sets never reach
  // another.
  ~FormatLoaderMessageTest() override { LoaderMessages = Saved; }
  // Copied at construction, before the test body changes any entry.
  std::array<std::string, kLoaderMessageCount> Saved = LoaderMessages;
};

TEST_F(FormatLoaderMessageTest, FormatsEntriesOfTheTable) {
  LoaderMessages[MsgWin32ErrorFormat] = "%1.\r\n\r\nError %2: %3";
  LoaderMessages[MsgStartupPrompt] = "This will install %1. Do you wish to continue?";
  // The arguments are plain ASCII, so the conversion from the system's code page leaves them as
  // they are.
  EXPECT_EQ(FormatLoaderMessage(MsgWin32ErrorFormat, {"Unable to create a temporary file. Setup aborted", "5", "T"}),
            "Unable to create a temporary file. Setup aborted.\r\n\r\nError 5: T");
  // The "%2" inside the argument is kept, because the substituted text is not scanned again.
  EXPECT_EQ(FormatLoaderMessage(MsgStartupPrompt, "50%2 off"), "This will install 50%2 off. Do you wish to continue?");
  // No language is loaded in this test program, so an entry the test did not set formats as empty.
  EXPECT_EQ(FormatLoaderMessage(MsgAppTitle, "unused"), "");
}

}  // namespace
}  // namespace vell
