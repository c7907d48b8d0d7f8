// The block reader decodes what the xz command line tool writes, with
// properties and dictionaries of every kind.
#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "container/block_reader.h"
#include "container/memory_file.h"
#include "tests/support/block_fixtures.h"
#include "tests/support/test_bytes.h"
#include "tests/support/xz_tool.h"

namespace vell {
namespace {

using testdata::Pattern;
using testdata::Text;
using testdata::XzTool;

TEST_F(XzTool, ReaderDecodesXzLzmaFiles) {
  struct Case {
    const char* options;
    std::string content;
    // The byte packs the three settings as (pb * 5 + lp) * 9 + lc: lc 4, lp 0, pb 4 gives 20 * 9 +
    // 4 = 184, and lc 0, lp 4, pb 0 gives 36.
    uint8_t properties;
    uint32_t dictionarySize;
  } cases[] = {
      {"-6", Text(200000), 0x5D, 8u << 20},
      {"-0", Pattern(100000, 1), 0x5D, 256u << 10},
      {"-9", std::string(1 << 20, '\0') + Text(1000), 0x5D, 64u << 20},
      {"--lzma1=preset=6,lc=0,lp=4,pb=0", Text(50000), 4 * 9 + 0, 8u << 20},
      {"--lzma1=preset=1,lc=4,lp=0,pb=4,dict=4KiB", Text(70000), (4 * 5 + 0) * 9 + 4, 4096},
      {"-6", "", 0x5D, 8u << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.options << ", " << c.content.size() << " bytes");
    const std::string file = Xz(std::string("--format=lzma ") + c.options, c.content);
    ASSERT_GE(file.size(), 13u);
    EXPECT_EQ(uint8_t(file[0]), c.properties);
    EXPECT_EQ(GetU32LE(&file[1]), c.dictionarySize);
    // Eight 0xFF bytes mark the size as unknown, so xz ends the data with an end marker instead of
    // stopping at a known length.
    EXPECT_EQ(file.substr(5, 8), std::string(8, '\xFF')) << "xz wrote a known size";

    // The block form holds only the five property bytes before the LZMA1 data, so the eight size
    // bytes of the .lzma header are cut out.
    TMemoryFile blockFile(testdata::BlockAround(file.substr(0, 5) + file.substr(13), true));
    TCompressedBlockReader reader(blockFile, TLZMA1SmallDecompressorClass);
    std::string out(c.content.size(), '?');
    reader.Read(&out[0], uint32_t(out.size()));
    EXPECT_TRUE(out == c.content);
    char byte;
    // Past the content the decoder meets the end marker, which raises error 6 on such a read, not
    // the 5 of data that simply stops.
    try {
      reader.Read(&byte, 1);
      ADD_FAILURE() << "read past the end marker";
    } catch (const ECompressDataError& e) {
      EXPECT_STREQ(e.what(), "lzmadecompsmall: Compressed data is corrupted (6)");
    }
  }
}

}  // namespace
}  // namespace vell
