#include "sysutil/code_page.h"

namespace vell {

// Hosts have no ANSI code page of their own; paths there are single-byte.
const TCodePage& AnsiCodePage() { return SingleByteCodePage(); }

}  // namespace vell
