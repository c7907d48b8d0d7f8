#pragma once
// Starting the setup engine and waiting for it while the loader window
// keeps answering the engine's requests.

#include <cstdint>
#include <string>

namespace vell {

// Handles every message waiting for this thread, then returns without
// waiting. WM_QUIT is removed and dispatched like any other message.
void PumpPendingMessages();

// Starts `"engineFileName" parameters` in the loader's environment and
// current directory, then sleeps until the engine ends or input arrives,
// dispatching messages meanwhile. Stores the engine's exit code in
// `exitCode` (kept as it was when the code cannot be read). Raises the
// Win32 failure of message 98 when the engine cannot be started.
void RunEngineAndWait(const std::string& engineFileName, const std::string& parameters,
                      uint32_t& exitCode);

}  // namespace vell
