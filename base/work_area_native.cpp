#include <cstdlib>

#include "base/work_area.h"

namespace vell {

// The heap here, so that the sanitizers see any access past the block.
TWorkArea::TWorkArea(size_t size) : Block(static_cast<uint8_t*>(std::malloc(size))), Size(Block ? size : 0) {}

void TWorkArea::Release() {
  std::free(Block);
  Block = nullptr;
  Size = 0;
}

}  // namespace vell
