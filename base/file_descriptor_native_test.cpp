/*
 * Checks TFileDescriptor on the two ends of a pipe: a move hands the descriptor over and closes
 * nothing, an assignment closes the descriptor it replaces, Close closes once and then returns 0,
 * and the destructor closes whatever is still held.
 */
#include "base/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace vell {
namespace {

// F_GETFD fails with -1 on a descriptor number that is not open, so this tells a closed end from
// an open one.
bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

TEST(TFileDescriptor, ClosesWhatItHoldsOnceAndMovesIt) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  {
    TFileDescriptor reader(ends[0]);
    TFileDescriptor moved(std::move(reader));
    EXPECT_FALSE(reader);
    EXPECT_EQ(moved.get(), ends[0]);
    EXPECT_TRUE(IsOpen(ends[0])) << "a move closes nothing";

    TFileDescriptor writer(ends[1]);
    writer = std::move(moved);
    EXPECT_FALSE(IsOpen(ends[1])) << "the descriptor replaced by an assignment is closed";
    EXPECT_EQ(writer.Close(), 0);
    EXPECT_FALSE(writer);
    EXPECT_FALSE(IsOpen(ends[0]));
    EXPECT_EQ(writer.Close(), 0) << "nothing held, nothing closed";
  }
  // A fresh pipe, so that only the destructors of the two owners below can close its ends.
  ASSERT_EQ(pipe(ends), 0);
  { const TFileDescriptor reader(ends[0]), writer(ends[1]); }
  EXPECT_FALSE(IsOpen(ends[0]));
  EXPECT_FALSE(IsOpen(ends[1]));
}

}  // namespace
}  // namespace vell
