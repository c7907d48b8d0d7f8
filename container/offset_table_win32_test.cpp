/*
 * Loads resource modules built beside the test executable and checks that LoadOffsetTableFrom
 * accepts one and refuses the rest with the built-in corrupt text.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "base/loader_messages.h"
#include "container/offset_table.h"

namespace vell {
namespace {

// Loads one of the resource modules built beside this test.
std::string LoadFrom(const char* moduleName, const TLoaderOffsetTable** table) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path);
  // Keeps the directory with its trailing backslash; with no backslash, npos + 1 wraps to 0 and
  // the directory is empty.
  dir.resize(dir.find_last_of('\\') + 1);
  // Loaded as a data file for its resources only; the module is never freed, so the table pointer
  // stays valid.
  HMODULE module = LoadLibraryExA((dir + moduleName).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return "cannot load " + dir + moduleName;
  try {
    *table = LoadOffsetTableFrom(module);
  } catch (const Exception& e) {
    return e.what();
  }
  return "ok";
}

TEST(LoadOffsetTable, ResourceChecksOnRealModules) {
  const TLoaderOffsetTable* table = nullptr;
  EXPECT_EQ(LoadFrom("offset_table_res_44.dll", &table), "ok");
  ASSERT_NE(table, nullptr);
  // These match ExampleTable in the portable test.
  EXPECT_EQ(table->HeaderOffset, 10401937u);
  EXPECT_EQ(table->TableCRC32, 0x75438AAAu);
  for (const char* bad : {"offset_table_res_none.dll", "offset_table_res_43.dll",
                          "offset_table_res_45.dll"})
    EXPECT_EQ(LoadFrom(bad, &table), kBuiltInCorruptText) << bad;
}

}  // namespace
}  // namespace vell
