#pragma once
// The platform identifier, read once from GetVersionExA.

namespace vell {

// True on the Windows NT platform (dwPlatformId 2); a failed query counts
// as not NT. The first call reads the system; call it once during start-up
// so that later readers see the value of that moment.
bool IsNtPlatform();

}  // namespace vell
