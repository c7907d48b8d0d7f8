#pragma once
// The engine's near calls and jumps (E8/E9) are stored with absolute
// targets, which compress better than relative displacements.

#include <cstdint>

namespace vell {

// Converts, in place, every E8/E9 operand whose top byte is 0x00 or 0xFF
// between relative displacement and absolute target (modulo 2^24), for a
// buffer whose bytes may arrive front to back, so that each piece is
// converted while it is still in cache. `addressOffset` is the address of
// buffer[0]. The result is the same however the arrivals are cut, and the
// two directions are exact inverses for any input.
class TCallAddressStream {
 public:
  TCallAddressStream(uint8_t* buffer, int32_t size, bool toAbsolute, uint32_t addressOffset)
      : Buffer(buffer), Size(size), ToAbsolute(toAbsolute), AddressOffset(addressOffset) {}

  // The first `available` bytes (at most the size, never fewer than
  // before) are there: converts every call whose operand lies wholly in
  // them. Returns how many leading bytes are final, which no later call
  // changes: at least `available` - 4, and the whole size once all bytes
  // are there.
  int32_t Advance(int32_t available);

 private:
  uint8_t* Buffer;
  int32_t Size;
  bool ToAbsolute;
  uint32_t AddressOffset;
  // Where the scan goes on: the next byte that may be an opcode.
  int32_t Next = 0;
};

// The conversion of a whole buffer in one pass.
inline void ConvertCallAddresses(uint8_t* buffer, int32_t size, bool toAbsolute, uint32_t addressOffset) {
  TCallAddressStream(buffer, size, toAbsolute, addressOffset).Advance(size);
}

}  // namespace vell
