#pragma once
// Owner of memory that a system function allocated with LocalAlloc and
// handed to the caller to free with LocalFree, such as the results of the
// SDDL conversions.

#include <windows.h>

#include <utility>

namespace vell {

template <typename T>
class TLocalMemory {
 public:
  TLocalMemory() = default;
  ~TLocalMemory() { Free(); }
  TLocalMemory(TLocalMemory&& other) noexcept : Pointer(std::exchange(other.Pointer, nullptr)) {}
  TLocalMemory& operator=(TLocalMemory&& other) noexcept {
    if (this != &other) {
      Free();
      Pointer = std::exchange(other.Pointer, nullptr);
    }
    return *this;
  }
  TLocalMemory(const TLocalMemory&) = delete;
  TLocalMemory& operator=(const TLocalMemory&) = delete;

  T* Get() const { return Pointer; }
  explicit operator bool() const { return Pointer != nullptr; }
  // For a function's out-parameter: frees what is held and lets the
  // function store the new pointer.
  T** Receive() {
    Free();
    return &Pointer;
  }

 private:
  void Free() {
    if (Pointer != nullptr) LocalFree(Pointer);
    Pointer = nullptr;
  }

  T* Pointer = nullptr;
};

}  // namespace vell
