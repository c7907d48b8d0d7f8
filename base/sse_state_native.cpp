#include "base/sse_state.h"

namespace vell {

// Every system the host tools run on saves them.
bool SystemSavesSseState() { return true; }

}  // namespace vell
