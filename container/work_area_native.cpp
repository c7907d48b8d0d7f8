#include <cstdlib>

#include "container/work_area.h"

namespace vell {

// The heap here, so that the sanitizers see any access past the block.
void* AllocateWorkArea(size_t size) { return std::malloc(size); }

void ReleaseWorkArea(void* block, size_t) { std::free(block); }

}  // namespace vell
