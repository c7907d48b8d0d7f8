/*
 * Checks the system error text on Windows: that it is trimmed and empty when the system has none.
 * Also checks that the message-number form of RaiseWin32Failure picks up GetLastError.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "base/system_error.h"

namespace vell {
namespace {

TEST(SystemErrorText, TrimmedSystemTextOrEmpty) {
  const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '.');
  EXPECT_GT(uint8_t(text.back()), 0x20);
  // A code the system has no text for gives an empty string.
  EXPECT_EQ(SystemErrorText(0x4C783AFB), "");
}

TEST(RaiseWin32Failure, TheMessageNumberFormReadsTheLastError) {
  // The table is put back before the checks, so a failed check leaves no test entries behind.
  const auto saved = LoaderMessages;
  LoaderMessages[MsgWin32ErrorFormat] = "%1.\r\n\r\nError %2: %3";
  LoaderMessages[MsgTempExecFailed] = "Unable to execute file in the temporary directory. Setup aborted";
  std::string message;
  try {
    // Set just before the call, which reads the last error before doing anything else.
    SetLastError(ERROR_BAD_EXE_FORMAT);
    RaiseWin32Failure(MsgTempExecFailed);
  } catch (const Exception& e) {
    message = e.message();
  }
  LoaderMessages = saved;
  // ERROR_BAD_EXE_FORMAT is 193, written here in signed decimal.
  EXPECT_EQ(message, "Unable to execute file in the temporary directory. Setup aborted.\r\n\r\nError 193: " +
                         SystemErrorText(ERROR_BAD_EXE_FORMAT));
}

}  // namespace
}  // namespace vell
