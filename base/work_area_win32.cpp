/*
 * Work areas come from VirtualAlloc as committed read-write pages and go back whole by
 * MEM_RELEASE.
 */
#include <windows.h>

#include "base/work_area.h"

namespace vell {

TWorkArea::TWorkArea(size_t size)
    : Block(static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE))),
      Size(Block ? size : 0) {}

void TWorkArea::Release() {
  if (Block) VirtualFree(Block, 0, MEM_RELEASE);
  Block = nullptr;
  Size = 0;
}

}  // namespace vell
