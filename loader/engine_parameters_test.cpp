/*
 * Checks EngineParameters and EngineCommandLine against exact expected strings, one example line
 * and a table of edge cases.
 */
#include "loader/engine_parameters.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

TEST(EngineParameters, TheExampleCommandLine) {
  EXPECT_EQ(EngineCommandLine("C:\\Temp\\kq-0A1B2.tmp\\setup.tmp",
                              EngineParameters(0x000A01B2, 10401937, 54272, "C:\\Downloads\\setup.exe",
                                               "/SP- /Lang=ja")),
            "\"C:\\Temp\\kq-0A1B2.tmp\\setup.tmp\" "
            "/SL5=\"$A01B2,10401937,54272,C:\\Downloads\\setup.exe\" /SP- /Lang=ja");
}

TEST(EngineParameters, NumbersNamesAndTails) {
  struct Case {
    uint32_t window, header, fileData;
    std::string source, tail, expected;
  } cases[] = {
      {0, 0, 0, "a.exe", "", "/SL5=\"$0,0,0,a.exe\" "},
      {0x0001002C, 1, 2, "a.exe", "x", "/SL5=\"$1002C,1,2,a.exe\" x"},
      {0xFFFFFFFF, 0x80000000u, 0xFFFFFFFF, "a.exe", "", "/SL5=\"$FFFFFFFF,-2147483648,-1,a.exe\" "},
      {0xABCDEF, 2147483647, 10, "C:\\My Files\\set up.exe", "",
       "/SL5=\"$ABCDEF,2147483647,10,C:\\My Files\\set up.exe\" "},
      {1, 2, 3, "s.exe", "  \"a b\"  /Lang=ja \\\"x", "/SL5=\"$1,2,3,s.exe\"   \"a b\"  /Lang=ja \\\"x"},
      {1, 2, 3, std::string("n\0ul", 4), "", std::string("/SL5=\"$1,2,3,n\0ul\" ", 19)},
  };
  // The last case shows a NUL in the source name is copied through; the explicit lengths 4 and 19
  // keep the literals from stopping at it.
  for (const Case& c : cases) {
    EXPECT_EQ(EngineParameters(c.window, c.header, c.fileData, c.source, c.tail), c.expected);
  }
}

}  // namespace
}  // namespace vell
