#pragma once
// The one exception tree of the loader. Every exception carries the text
// the user will see; EAbort ends the run without any message.

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace vell {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }
  const std::string& message() const noexcept { return Message; }

 private:
  std::string Message;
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

// Runs an action that allocates. The run-time's refusals become
// EOutOfMemory: std::bad_alloc, and std::length_error for a size past what
// a container can hold (in a 32-bit process a std::string of 1 GiB).
template <class Action>
decltype(auto) AllocatingOrOutOfMemory(Action&& action) {
  try {
    return action();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::length_error&) {
    throw EOutOfMemory();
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
