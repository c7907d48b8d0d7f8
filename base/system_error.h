#pragma once
// Win32 error codes as the user sees them: the system's text for a code,
// and the error raised for a failed Win32 call.

#include <cstdint>
#include <string>

namespace vell {

// The system's text for a Win32 error code in UTF-8, with trailing blanks,
// control characters and periods removed; empty when the system has none
// (always empty on hosts other than Windows).
std::string SystemErrorText(uint32_t code);

// Raises an Exception of the active language with message 96 built from
// `failureText` (UTF-8), the code in signed decimal and SystemErrorText of
// the code.
[[noreturn]] void RaiseWin32Failure(const std::string& failureText, uint32_t errorCode);
// The same with message `messageNumber`, with no arguments, for the failure
// text.
[[noreturn]] void RaiseWin32Failure(int messageNumber, uint32_t errorCode);

#ifdef _WIN32
// The same with the code of GetLastError, read before anything else.
[[noreturn]] void RaiseWin32Failure(int messageNumber);
#endif

}  // namespace vell
