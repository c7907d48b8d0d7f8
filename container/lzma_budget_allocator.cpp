#include "container/lzma_budget_allocator.h"

#include <cstdlib>

namespace vell {

namespace {

// Each block carries its size in front, since liblzma's free callback is
// given only the address. The prefix keeps the block maximally aligned.
constexpr size_t kPrefix = alignof(std::max_align_t) > sizeof(uint64_t) ? alignof(std::max_align_t)
                                                                          : sizeof(uint64_t);

void* LzmaAlloc(void* opaque, size_t count, size_t size) {
  // liblzma always passes count 1; guard the product anyway.
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return static_cast<TBudgetAllocator*>(opaque)->Alloc(count * size);
}

void LzmaFree(void* opaque, void* block) { static_cast<TBudgetAllocator*>(opaque)->Free(block); }

}  // namespace

TBudgetAllocator::TBudgetAllocator() : Callbacks{&LzmaAlloc, &LzmaFree, this} {}

void* TBudgetAllocator::Alloc(size_t size) {
  if (size > SIZE_MAX - kPrefix || size > Budget || Used > Budget - size) return nullptr;
  auto* raw = static_cast<unsigned char*>(std::malloc(kPrefix + size));
  if (!raw) return nullptr;
  *reinterpret_cast<uint64_t*>(raw) = size;
  Used += size;
  if (Used > PeakUsed) PeakUsed = Used;
  return raw + kPrefix;
}

void TBudgetAllocator::Free(void* block) {
  if (!block) return;
  auto* raw = static_cast<unsigned char*>(block) - kPrefix;
  Used -= *reinterpret_cast<uint64_t*>(raw);
  std::free(raw);
}

}  // namespace vell
