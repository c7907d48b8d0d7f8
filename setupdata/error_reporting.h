#pragma once
// How failures reach the user: one message box for the exception that ends
// the main sequence, and the errors raised for failed Win32 calls.

#include <cstdint>
#include <exception>
#include <string>

namespace vell {

// The text shown for an exception (by default the one being handled): an
// Exception's message with a final period when its last character is
// above '.', "Out of memory." for a failed allocation, the class name of
// any other object, "[ExceptObject=nil]" for none.
std::string CurrentExceptionText(std::exception_ptr exception = std::current_exception());

// Raises an Exception with message 96 built from `failureText`, the code in
// signed decimal and SystemErrorText of the code.
[[noreturn]] void RaiseWin32Failure(const std::string& failureText, uint32_t errorCode);

#ifdef _WIN32
// Message-number form: the code is GetLastError, read before anything else;
// the failure text is message `messageNumber` as stored.
[[noreturn]] void RaiseWin32Failure(int messageNumber);

// Shows the exception (by default the one being handled) in an error box
// captioned with message 68, or the system's caption when that is empty.
// An EAbort shows nothing.
void ReportFatalException(std::exception_ptr exception = std::current_exception());
#endif

}  // namespace vell
