#pragma once
// The host's owner of a POSIX file descriptor.

#ifndef _WIN32
#include <unistd.h>

#include <utility>

namespace vell {

// Closes its descriptor when it ends; moves but never copies. -1 stands for
// no descriptor.
class TFileDescriptor {
 public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int descriptor) : Descriptor(descriptor) {}
  TFileDescriptor(TFileDescriptor&& other) noexcept : Descriptor(std::exchange(other.Descriptor, -1)) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) {
      Close();
      Descriptor = std::exchange(other.Descriptor, -1);
    }
    return *this;
  }
  ~TFileDescriptor() { Close(); }

  int get() const { return Descriptor; }
  explicit operator bool() const { return Descriptor >= 0; }
  // Closes the descriptor now and returns close's result: after writing, a
  // failure there means the data may not have reached the file. 0 when it
  // holds none.
  int Close() { return Descriptor >= 0 ? ::close(std::exchange(Descriptor, -1)) : 0; }

 private:
  int Descriptor = -1;
};

}  // namespace vell
#endif
