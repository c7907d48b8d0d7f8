/*
 * Checks ParseLoaderOptions against one table per option, each row giving the arguments and the
 * field value expected after parsing; a failing row prints its argument list.
 */
#include "loader/loader_options.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

// Only "/SP-" itself or a "/SPAWNWND=" prefix suppresses the prompt; case folding covers a-z only,
// and an argument still in quotes never matches.
TEST(ParseLoaderOptions, StartupPromptSuppression) {
  struct Case {
    std::vector<std::string> arguments;
    bool suppressed;
  } cases[] = {
      {{}, false},
      {{"/SP-"}, true},
      {{"/sp-"}, true},
      {{"x", "/Sp-"}, true},
      {{"/spawnwnd=0"}, true},
      {{"/SPAWNWND="}, true},
      {{"/SPAWNWND=$1234,5"}, true},
      {{"/SP-X"}, false},
      {{"/SP"}, false},
      {{"/SPAWNWND"}, false},
      {{"/SPAWNWND:1"}, false},
      {{"SP-"}, false},
      {{"/\xD3P-"}, false},  // no folding outside a-z
      {{"\"/SP-\""}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseLoaderOptions(c.arguments).StartupPromptSuppressed, c.suppressed)
        << ::testing::PrintToString(c.arguments);
  }
}

// A later "/Lang=" replaces an earlier one even when empty, and everything after the first equal
// sign is kept, spaces included.
TEST(ParseLoaderOptions, LangValue) {
  struct Case {
    std::vector<std::string> arguments;
    std::string value;
  } cases[] = {
      {{}, ""},
      {{"/LANG=ja"}, "ja"},
      {{"/lang=De"}, "De"},
      {{"/Lang="}, ""},
      {{"/Language=ja"}, ""},
      {{"/Lang"}, ""},
      {{"/Lang=en", "/Lang=ja"}, "ja"},
      {{"/Lang=en", "/Lang="}, ""},
      {{"/Lang=a b=c"}, "a b=c"},
      {{"/SP-", "/Lang=de", "/other"}, "de"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseLoaderOptions(c.arguments).LangOptionValue, c.value)
        << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace vell
