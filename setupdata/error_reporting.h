#pragma once
// How failures reach the user: one message box for the exception that ends
// the main sequence.

#include <exception>
#include <string>

namespace vell {

// The text shown for an exception (by default the one being handled), in
// UTF-8: an Exception's message with a final period when its last character
// is above '.', "Out of memory." for a failed allocation, the class name of
// any other object, "[ExceptObject=nil]" for none.
std::string CurrentExceptionText(std::exception_ptr exception = std::current_exception());

// True for an Exception whose text is made from the active language's
// messages, which reads in that language's direction.
bool SpeaksActiveLanguage(std::exception_ptr exception);

#ifdef _WIN32
// Shows the exception (by default the one being handled) in an error box
// captioned with message 68, or the system's caption when that is empty.
// An EAbort shows nothing. The box reads right to left only for a text of
// a language written so.
void ReportFatalException(std::exception_ptr exception = std::current_exception());
#endif

}  // namespace vell
