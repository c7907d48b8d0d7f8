#pragma once
// An lzma_allocator that counts the bytes liblzma holds and refuses any
// allocation that would take the total past a budget, so a stream's
// declared properties bound the memory its decoder can take.

#include <lzma.h>

#include <cstddef>
#include <cstdint>

namespace vell {

class TBudgetAllocator {
 public:
  TBudgetAllocator();
  TBudgetAllocator(const TBudgetAllocator&) = delete;
  TBudgetAllocator& operator=(const TBudgetAllocator&) = delete;

  // Later allocations are refused while they would take InUse() above
  // `bytes`; blocks already held stay valid.
  void SetBudget(uint64_t bytes) { Budget = bytes; }
  uint64_t InUse() const { return Used; }
  // The largest InUse() seen so far.
  uint64_t Peak() const { return PeakUsed; }

  // Null when the budget or the heap refuses.
  void* Alloc(size_t size);
  void Free(void* block);

  // For lzma_stream::allocator; valid as long as this object.
  const lzma_allocator* LzmaAllocator() const { return &Callbacks; }

 private:
  lzma_allocator Callbacks;
  uint64_t Budget = 0;
  uint64_t Used = 0;
  uint64_t PeakUsed = 0;
};

}  // namespace vell
