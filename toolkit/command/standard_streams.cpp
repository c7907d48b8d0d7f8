#include "toolkit/command/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "toolkit/command/program.h"
#include "toolkit/command/vellpack_cli.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

bool OutputFailureReported = false;

}  // namespace

std::string FlushFailure(std::ostream& stream) {
  errno = 0;
  stream.flush();
  int error = errno;
  bool failed = stream.fail();
  // std::cout and std::cerr write through the C library's stdout and
  // stderr, which hold the buffer and keep the error flag of a write that
  // failed in the middle of a long report.
  if (FILE* file = &stream == &std::cout ? stdout : &stream == &std::cerr ? stderr : nullptr) {
    errno = 0;
    if (std::fflush(file) != 0 && errno != 0) error = errno;
    failed |= std::ferror(file) != 0;
  }
  if (!failed) return "";
  if (&stream == &std::cout && !StandardOutputFailure().empty()) return StandardOutputFailure();
  return error != 0 ? std::strerror(error) : "the write failed";
}

void CheckStandardOutput(std::ostream& stream) {
  const std::string failure = FlushFailure(stream);
  if (failure.empty()) return;
  OutputFailureReported = true;
  throw EBuildError("cannot write to standard output: " + failure);
}

int FinishStandardStreams(int status) {
  const std::string outFailure = FlushFailure(std::cout);
  if (!outFailure.empty() && !OutputFailureReported)
    std::cerr << "vellpack: cannot write to standard output: " << outFailure << "\n";
  const bool errFailed = !FlushFailure(std::cerr).empty();
  return (!outFailure.empty() || errFailed) && status == kExitOk ? kExitFailure : status;
}

}  // namespace vell
