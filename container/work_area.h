#pragma once
// The decoder's working memory: one block taken straight from the system,
// zero-filled, not from the general heap.

#include <cstddef>

namespace vell {

// Null when the system refuses.
void* AllocateWorkArea(size_t size);
void ReleaseWorkArea(void* block, size_t size);

}  // namespace vell
