#include "toolkit/command/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "toolkit/command/vellpack_cli.h"
#include "toolkit/errors/build_error.h"

namespace vell {
namespace {

bool OutputFailureReported = false;

// After a stream failed, the C library's error flag stays set: a failure
// in the middle of a long report is seen at the end too.
bool CFileFailed(std::ostream& stream) {
  FILE* file = &stream == &std::cout ? stdout : &stream == &std::cerr ? stderr : nullptr;
  return file && (std::fflush(file) != 0 || std::ferror(file));
}

}  // namespace

std::string FlushFailure(std::ostream& stream) {
  errno = 0;
  stream.flush();
  const bool failed = CFileFailed(stream) || stream.fail();
  if (!failed) return "";
  return errno != 0 ? std::strerror(errno) : "the write failed";
}

void CheckStandardOutput(std::ostream& stream) {
  const std::string failure = FlushFailure(stream);
  if (failure.empty()) return;
  OutputFailureReported = true;
  throw EBuildError("cannot write to standard output: " + failure);
}

int FinishStandardStreams(int status) {
  const std::string outFailure = FlushFailure(std::cout);
  if (!outFailure.empty() && !OutputFailureReported) std::cerr << "vellpack: cannot write to standard output: " << outFailure << "\n";
  const bool errFailed = !FlushFailure(std::cerr).empty();
  return (!outFailure.empty() || errFailed) && status == kExitOk ? kExitFailure : status;
}

}  // namespace vell
