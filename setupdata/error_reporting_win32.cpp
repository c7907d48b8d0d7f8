#include <windows.h>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "setupdata/error_reporting.h"
#include "setupdata/language.h"

namespace vell {

namespace {

bool IsAbort(std::exception_ptr exception) {
  if (!exception) return false;
  try {
    std::rethrow_exception(exception);
  } catch (const EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void ReportFatalException(std::exception_ptr exception) {
  if (IsAbort(exception)) return;
  const std::string text = CurrentExceptionText(exception);
  const std::string& caption = LoaderMessages[MsgErrorCaption];
  // The built-in text is English, also when a language that failed to
  // load replaced one written right to left.
  const UINT direction = text == kBuiltInCorruptText ? 0 : ActiveLanguageBoxFlags();
  // A null caption lets the system show its own default one.
  MessageBoxA(nullptr, text.c_str(), caption.empty() ? nullptr : caption.c_str(),
              MB_OK | MB_ICONERROR | direction);
}

}  // namespace vell
