/*
 * Takes the work area as committed read-write pages from VirtualAlloc and releases it whole.
 */
#include <windows.h>

#include "container/work_area.h"

namespace vell {

void* AllocateWorkArea(size_t size) { return VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE); }

void ReleaseWorkArea(void* block, size_t) {
  if (block) VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace vell
