#pragma once
// The one exception tree of the loader. Every exception carries the text
// the user will see, in UTF-8 (base/text.h); EAbort ends the run without any
// message.

#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>

namespace vell {

// Where an exception's text comes from, which decides the direction its box
// reads in: a text made from the active language's messages reads as that
// language is written; the loader's own English texts and the system's
// texts read left to right.
enum TTextOrigin : uint8_t { toLoader, toLanguage };

class Exception : public std::exception {
 public:
  explicit Exception(std::string message, TTextOrigin origin = toLoader)
      : Message(std::move(message)), Origin(origin) {}
  const char* what() const noexcept override { return Message.c_str(); }
  const std::string& message() const noexcept { return Message; }
  TTextOrigin origin() const noexcept { return Origin; }

 private:
  std::string Message;
  TTextOrigin Origin;
};

// Ends the main sequence without a message box (declined startup prompt).
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// True for the run-time's std::length_error, thrown for a size past what a
// container can hold (in a 32-bit process a std::string of 1 GiB). It is
// told by its type's name: a catch clause for it would link the run-time's
// exception classes and their strings into loader.exe, whose own throw
// helpers raise std::bad_alloc instead (loader/loader_main.cpp).
inline bool IsLengthError(const std::exception& e) noexcept {
  return std::strcmp(typeid(e).name(), "St12length_error") == 0;
}

// Runs an action that allocates. The run-time's refusals, std::bad_alloc
// and std::length_error, become EOutOfMemory.
template <class Action>
decltype(auto) AllocatingOrOutOfMemory(Action&& action) {
  try {
    return action();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::exception& e) {
    if (IsLengthError(e)) throw EOutOfMemory();
    throw;
  }
}

// A failed file operation; ErrorCode is the Win32 error code.
class EFileError : public Exception {
 public:
  EFileError(std::string message, uint32_t errorCode)
      : Exception(std::move(message)), ErrorCode(errorCode) {}
  uint32_t ErrorCode;
};

class ECompressError : public Exception {
 public:
  using Exception::Exception;
};

// Damaged compressed data or block structure.
class ECompressDataError : public ECompressError {
 public:
  using ECompressError::ECompressError;
};

// A decoder result that the wrapper does not expect.
class ECompressInternalError : public ECompressError {
 public:
  using ECompressError::ECompressError;
};

}  // namespace vell
