#include "setupdata/error_reporting.h"

#include <cxxabi.h>

#include <new>
#include <typeinfo>

#include "base/exceptions.h"
#include "base/text.h"
#include "setupdata/type_names.h"

namespace vell {
namespace {

// The readable name of the type of the exception being handled.
std::string HandledClassName() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "[ExceptObject=nil]";
  return ReadableTypeName(type->name());
}

}  // namespace

std::string CurrentExceptionText(std::exception_ptr exception) {
  if (!exception) return "[ExceptObject=nil]";
  try {
    std::rethrow_exception(exception);
  } catch (const Exception& e) {
    return AppendFullStop(e.message());
  } catch (const std::bad_alloc&) {
    // The run-time library's allocation failures are the loader's
    // EOutOfMemory, wherever one escaped a local conversion.
    return AppendFullStop(EOutOfMemory().message());
  } catch (const std::exception& e) {
    if (IsLengthError(e)) return AppendFullStop(EOutOfMemory().message());
    return HandledClassName();
  } catch (...) {
    return HandledClassName();
  }
}

bool SpeaksActiveLanguage(std::exception_ptr exception) {
  if (!exception) return false;
  try {
    std::rethrow_exception(exception);
  } catch (const Exception& e) {
    return e.origin() == toLanguage;
  } catch (...) {
    return false;
  }
}

}  // namespace vell
