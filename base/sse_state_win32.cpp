#include <windows.h>

#include "base/sse_state.h"
#include "base/system_function_win32.h"

namespace vell {

bool SystemSavesSseState(void* isProcessorFeaturePresent) {
  if (isProcessorFeaturePresent == nullptr) return false;
  using TIsProcessorFeaturePresent = BOOL(WINAPI*)(DWORD);
  return reinterpret_cast<TIsProcessorFeaturePresent>(isProcessorFeaturePresent)(PF_XMMI64_INSTRUCTIONS_AVAILABLE) !=
         FALSE;
}

bool SystemSavesSseState() {
  // Looked up by name, as the oldest systems lack it.
  return SystemSavesSseState(Kernel32Function("IsProcessorFeaturePresent"));
}

}  // namespace vell
