#pragma once
// The xz command line tool as a second LZMA1 implementation: its .lzma
// files are the properties, an 8-byte size field and the raw stream with an
// end marker, so without the size field they are exactly the content of a
// compressed block.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace vell::testdata {

// Text with repeats at many distances, which LZMA1 codes with matches.
inline std::string Text(size_t size) {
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

}  // namespace vell::testdata
