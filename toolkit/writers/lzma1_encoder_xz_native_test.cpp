// xz decodes the streams the writers' LZMA1 encoder makes, with the
// default and with unusual properties.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_bytes.h"
#include "tests/support/xz_tool.h"
#include "toolkit/writers/block_writer.h"

namespace vell {
namespace {

using testdata::Pattern;
using testdata::Text;
using testdata::XzTool;

TEST_F(XzTool, XzDecodesOurStreams) {
  // These options differ from the defaults in preset, dictionary size and every one of lc, lp and
  // pb.
  TLzmaEncoderOptions small;
  small.Preset = 1;
  small.DictionarySize = 65536;
  small.Lc = 0;
  small.Lp = 2;
  small.Pb = 0;
  // The empty content checks a stream that holds only properties and the finish output.
  const std::string contents[] = {Text(300000), Pattern(70000, 3), ""};
  for (const auto& content : contents) {
    for (const auto& options : {TLzmaEncoderOptions(), small}) {
      SCOPED_TRACE(testing::Message() << content.size() << " bytes, dictionary " << options.DictionarySize);
      const std::string stream = EncodeLZMA1Stream(content, options);
      // The .lzma file form puts an 8-byte uncompressed size after the 5 properties bytes; all
      // 0xFF means the size is unknown, so xz reads until the stream's end marker.
      const std::string file = stream.substr(0, 5) + std::string(8, '\xFF') + stream.substr(5);
      EXPECT_TRUE(Xz("--format=lzma -d", file) == content);
    }
  }
}

}  // namespace
}  // namespace vell
