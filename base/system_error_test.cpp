#include "base/system_error.h"

#include <gtest/gtest.h>

#include "base/exceptions.h"
#include "base/loader_messages.h"

namespace vell {
namespace {

// Restores every message when a test that sets some ends.
class Win32FailureTest : public ::testing::Test {
 protected:
  ~Win32FailureTest() override { LoaderMessages = Saved; }
  std::array<std::string, kLoaderMessageCount> Saved = LoaderMessages;
};

template <class Raise>
std::string MessageOf(Raise raise) {
  try {
    raise();
  } catch (const Exception& e) {
    return e.message();
  }
  return "(nothing raised)";
}

TEST_F(Win32FailureTest, MessageOfTheFailureTextAndTheCode) {
  LoaderMessages[MsgWin32ErrorFormat] = "%1.\r\n\r\nError %2: %3";
  const std::string failure = "Unable to execute file in the temporary directory. Setup aborted";
  // The system's text is empty on hosts.
  const std::string system = SystemErrorText(2);
  EXPECT_EQ(MessageOf([&] { RaiseWin32Failure(failure, 2); }), failure + ".\r\n\r\nError 2: " + system);
  // A message number stands for its text as stored, substituted nowhere.
  LoaderMessages[MsgTempFileCreateFailed] = "No file in %1";
  EXPECT_EQ(MessageOf([] { RaiseWin32Failure(MsgTempFileCreateFailed, 112); }),
            "No file in %1.\r\n\r\nError 112: " + SystemErrorText(112));
  // Codes from 0x80000000 on are written signed.
  EXPECT_EQ(MessageOf([] { RaiseWin32Failure("x", 0x8007000E); }).substr(0, 25), "x.\r\n\r\nError -2147024882: ");
}

}  // namespace
}  // namespace vell
