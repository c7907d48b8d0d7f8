#pragma once
// The engine's near calls and jumps (E8/E9) are stored with absolute
// targets, which compress better than relative displacements.

#include <cstdint>

namespace vell {

// Converts, in place, every E8/E9 operand whose top byte is 0x00 or 0xFF
// between relative displacement and absolute target (modulo 2^24).
// `addressOffset` is the address of buffer[0]. The two directions are exact
// inverses for any input.
void ConvertCallAddresses(uint8_t* buffer, int32_t size, bool toAbsolute, uint32_t addressOffset);

}  // namespace vell
