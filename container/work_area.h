#pragma once
// The decoder's working memory: one block taken straight from the system,
// not from the general heap. The decoder initialises what it reads.

#include <cstddef>

namespace vell {

// Null when the system refuses.
void* AllocateWorkArea(size_t size);
void ReleaseWorkArea(void* block, size_t size);

}  // namespace vell
