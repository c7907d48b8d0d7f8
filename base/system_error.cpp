/*
 * Builds the exception for a failed Win32 call from message 96 of the active language.
 */
#include "base/system_error.h"

#include "base/exceptions.h"
#include "base/loader_messages.h"

namespace vell {

void RaiseWin32Failure(const std::string& failureText, uint32_t errorCode) {
  // The int32_t cast writes codes from 0x80000000 on as negative numbers, so 0x8007000E shows as
  // -2147024882. toLanguage is used because message 96 is the active language's text.
  throw Exception(SubstituteArgs(LoaderMessageText(MsgWin32ErrorFormat),
                                 {failureText, std::to_string(int32_t(errorCode)), SystemErrorText(errorCode)}),
                  toLanguage);
}

void RaiseWin32Failure(int messageNumber, uint32_t errorCode) {
  RaiseWin32Failure(LoaderMessageText(messageNumber), errorCode);
}

}  // namespace vell
