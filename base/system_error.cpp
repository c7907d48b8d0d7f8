#include "base/system_error.h"

#include "base/exceptions.h"
#include "base/loader_messages.h"

namespace vell {

void RaiseWin32Failure(const std::string& failureText, uint32_t errorCode) {
  throw Exception(FormatLoaderMessage(
      MsgWin32ErrorFormat,
      {failureText, std::to_string(int32_t(errorCode)), SystemErrorText(errorCode)}));
}

void RaiseWin32Failure(int messageNumber, uint32_t errorCode) {
  RaiseWin32Failure(LoaderMessages[size_t(messageNumber)], errorCode);
}

}  // namespace vell
