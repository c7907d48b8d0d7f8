#include <windows.h>

#include "container/sse_state.h"

namespace vell {

bool SystemSavesSseState(void* isProcessorFeaturePresent) {
  if (isProcessorFeaturePresent == nullptr) return false;
  using TIsProcessorFeaturePresent = BOOL(WINAPI*)(DWORD);
  return reinterpret_cast<TIsProcessorFeaturePresent>(isProcessorFeaturePresent)(PF_XMMI64_INSTRUCTIONS_AVAILABLE) !=
         FALSE;
}

bool SystemSavesSseState() {
  // Looked up by name, as the oldest systems lack it.
  return SystemSavesSseState(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "IsProcessorFeaturePresent")));
}

}  // namespace vell
