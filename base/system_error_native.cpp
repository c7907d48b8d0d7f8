#include "base/system_error.h"

namespace vell {

// Hosts other than Windows have no Win32 message tables.
std::string SystemErrorText(uint32_t) { return {}; }

}  // namespace vell
