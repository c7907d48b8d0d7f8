// The builder's checksum against the image help library's, which Windows'
// own tools use.
#include <windows.h>
#include <imagehlp.h>

#include <gtest/gtest.h>

#include <string>

#include "toolkit/pe/pe_signing.h"
#include "toolkit/writers/setup_fixture.h"

namespace vell {
namespace {

TEST(PeChecksumWin32, MatchesTheImageHelpLibrary) {
  const std::string built = TSetupFixture().Build().Bytes;
  // Even and odd sizes; a stale field that must be left out of the sum.
  for (const std::string& image : {built, built + "x", built + "\x7F\xFF\xFF"}) {
    SCOPED_TRACE(image.size());
    std::string stamped = image;
    StampPeChecksum(stamped);
    DWORD stored = 0, computed = 0;
    ASSERT_NE(CheckSumMappedFile(const_cast<char*>(stamped.data()), DWORD(stamped.size()), &stored, &computed),
              nullptr);
    EXPECT_EQ(computed, ComputePeChecksum(image));
    EXPECT_EQ(stored, computed);
  }
  // The builder sums the checksum as it writes, filling in the offset
  // table and block headers last.
  DWORD stored = 0, computed = 0;
  ASSERT_NE(CheckSumMappedFile(const_cast<char*>(built.data()), DWORD(built.size()), &stored, &computed), nullptr);
  EXPECT_EQ(stored, computed);
}

}  // namespace
}  // namespace vell
