#pragma once
// Whether what the program wrote reached its standard output and error:
// a full disk, a closed pipe or a file size limit must not pass for
// success.

#include <iosfwd>
#include <string>

namespace vell {

// Flushes `stream`: "" when everything it was given has been written, else
// the system's reason ("No space left on device"). For std::cout the C
// library's stdout is flushed and checked too, which holds its buffer.
std::string FlushFailure(std::ostream& stream);

// Raises EBuildError "cannot write to standard output: REASON" when
// FlushFailure(stream) finds one. FinishStandardStreams then does not say
// it again.
void CheckStandardOutput(std::ostream& stream);

// At the end of the program: flushes std::cout and std::cerr and returns
// `status`, or 1 in place of 0 when either failed, with a message on
// stderr when the failure was stdout's.
int FinishStandardStreams(int status);

}  // namespace vell
