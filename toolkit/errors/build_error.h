#pragma once
// The builder's one error type: bad input or a container that cannot be
// made. Its text is shown to the person running the builder as it is.

#include <stdexcept>
#include <string>

namespace vell {

class EBuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vell
