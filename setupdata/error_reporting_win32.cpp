#include <windows.h>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "base/message_box_win32.h"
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
  const std::string caption = LoaderMessageText(MsgErrorCaption);
  // The built-in texts are English, also in a session of a language
  // written right to left.
  const UINT direction = SpeaksActiveLanguage(exception) ? ActiveLanguageBoxFlags() : 0;
  // A null caption lets the system show its own default one.
  ShowMessageBox(text, caption.empty() ? nullptr : &caption, MB_OK | MB_ICONERROR | direction);
}

}  // namespace vell
