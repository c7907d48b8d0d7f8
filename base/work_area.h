#pragma once
// A large block taken straight from the system, not from the general heap,
// and given back when its owner ends: the LZMA decoder's working memory,
// the extracted engine. Its owner initialises what it reads.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vell {

// Moves but never copies.
class TWorkArea {
 public:
  TWorkArea() = default;
  // Holds no block when the system refuses.
  explicit TWorkArea(size_t size);
  TWorkArea(TWorkArea&& other) noexcept
      : Block(std::exchange(other.Block, nullptr)), Size(std::exchange(other.Size, 0)) {}
  TWorkArea& operator=(TWorkArea&& other) noexcept {
    if (this != &other) {
      Release();
      Block = std::exchange(other.Block, nullptr);
      Size = std::exchange(other.Size, 0);
    }
    return *this;
  }
  ~TWorkArea() { Release(); }

  uint8_t* data() const { return Block; }
  // 0 when it holds no block.
  size_t size() const { return Size; }
  explicit operator bool() const { return Block != nullptr; }

 private:
  // Gives the block back; the owner then holds none.
  void Release();

  uint8_t* Block = nullptr;
  size_t Size = 0;
};

}  // namespace vell
