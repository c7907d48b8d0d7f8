#pragma once
// Takes typed values off the front of a fuzz input. An exhausted input
// reads as zeros and empty strings, so every input decodes to something
// and the fuzzer's mutations stay local to the field they hit.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vell::testing {

class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* data, size_t size) : Data(data), Size(size) {}

  bool Empty() const { return Position >= Size; }
  uint8_t Byte() { return Empty() ? 0 : Data[Position++]; }
  uint16_t U16() {
    const uint8_t low = Byte();
    return uint16_t(low | Byte() << 8);
  }
  uint32_t U32() {
    const uint16_t low = U16();
    return low | uint32_t(U16()) << 16;
  }
  // A string whose length, at most `maxLength`, is read first.
  std::string Bytes(size_t maxLength) {
    const size_t wanted = (maxLength < 256 ? Byte() : U16()) % (maxLength + 1);
    return Take(wanted);
  }
  // Everything left.
  std::string Rest() { return Take(Size - Position); }

 private:
  std::string Take(size_t wanted) {
    const size_t n = wanted < Size - Position ? wanted : (Empty() ? 0 : Size - Position);
    std::string s(reinterpret_cast<const char*>(Data + Position), n);
    Position += n;
    return s;
  }

  const uint8_t* Data;
  size_t Size;
  size_t Position = 0;
};

}  // namespace vell::testing
