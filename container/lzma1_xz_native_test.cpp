// Cross-checks the LZMA1 stream form against the xz command line tool:
// its .lzma files are the properties, an 8-byte size field and the raw
// stream with an end marker, so without the size field they are exactly
// the content of a compressed block.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/bytes.h"
#include "container/block_reader.h"
#include "container/memory_file.h"
#include "tests/support/test_bytes.h"
#include "toolkit/writers/block_writer.h"

namespace vell {
namespace {

using testdata::Pattern;

std::string Text(size_t size) {
  std::string s;
  for (uint32_t i = 0; s.size() < size; ++i)
    s += "entry " + std::to_string(i * 7919 % 5000) + (i % 9 ? ", " : ";\n");
  s.resize(size);
  return s;
}

class XzTool : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v xz >/dev/null 2>&1") != 0) GTEST_SKIP() << "xz is not installed";
    char dir[] = "/tmp/vell-xz-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    Dir = dir;
  }
  void TearDown() override {
    if (!Dir.empty()) std::system(("rm -rf '" + Dir + "'").c_str());
  }

  // Runs `xz arguments` from stdin to stdout; the input comes through a
  // pipe so that xz cannot size its dictionary by the input.
  std::string Xz(const std::string& arguments, const std::string& input) {
    const std::string in = Dir + "/in", out = Dir + "/out";
    std::ofstream(in, std::ios::binary).write(input.data(), std::streamsize(input.size()));
    const std::string command = "cat '" + in + "' | xz " + arguments + " -c > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream result(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>());
  }

  std::string Dir;
};

TEST_F(XzTool, ReaderDecodesXzLzmaFiles) {
  struct Case {
    const char* options;
    std::string content;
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
    EXPECT_EQ(file.substr(5, 8), std::string(8, '\xFF')) << "xz wrote a known size";

    TMemoryFile blockFile(WrapBlock(file.substr(0, 5) + file.substr(13), true));
    TCompressedBlockReader reader(blockFile, TLZMA1SmallDecompressorClass);
    std::string out(c.content.size(), '?');
    reader.Read(&out[0], uint32_t(out.size()));
    EXPECT_TRUE(out == c.content);
    char byte;
    try {
      reader.Read(&byte, 1);
      ADD_FAILURE() << "read past the end marker";
    } catch (const ECompressDataError& e) {
      EXPECT_STREQ(e.what(), "lzmadecompsmall: Compressed data is corrupted (6)");
    }
  }
}

TEST_F(XzTool, XzDecodesOurStreams) {
  TLzmaEncoderOptions small;
  small.Preset = 1;
  small.DictionarySize = 65536;
  small.Lc = 0;
  small.Lp = 2;
  small.Pb = 0;
  const std::string contents[] = {Text(300000), Pattern(70000, 3), ""};
  for (const auto& content : contents) {
    for (const auto& options : {TLzmaEncoderOptions(), small}) {
      SCOPED_TRACE(testing::Message() << content.size() << " bytes, dictionary " << options.DictionarySize);
      const std::string stream = EncodeLZMA1Stream(content, options);
      const std::string file = stream.substr(0, 5) + std::string(8, '\xFF') + stream.substr(5);
      EXPECT_TRUE(Xz("--format=lzma -d", file) == content);
    }
  }
}

}  // namespace
}  // namespace vell
