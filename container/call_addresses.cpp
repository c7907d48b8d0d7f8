#include "container/call_addresses.h"

namespace vell {

void ConvertCallAddresses(uint8_t* buffer, int32_t size, bool toAbsolute, uint32_t addressOffset) {
  if (size < 5) return;
  // An opcode in the last four bytes has no whole operand in the buffer.
  int32_t i = 0;
  while (i < size - 4) {
    if (buffer[i] != 0xE8 && buffer[i] != 0xE9) {
      ++i;
      continue;
    }
    uint8_t* operand = buffer + i + 1;
    const uint8_t top = operand[3];
    if (top == 0x00 || top == 0xFF) {
      const uint32_t next = (addressOffset + uint32_t(i) + 5) & 0xFFFFFF;
      uint32_t d = operand[0] | uint32_t(operand[1]) << 8 | uint32_t(operand[2]) << 16;
      // The top byte flips exactly when the relative displacement has bit
      // 23 set, so short backward and forward calls both store 0x00.
      if (toAbsolute) {
        if (d & 0x800000) operand[3] = uint8_t(~top);
        d = (d + next) & 0xFFFFFF;
      } else {
        d = (d - next) & 0xFFFFFF;
        if (d & 0x800000) operand[3] = uint8_t(~top);
      }
      operand[0] = uint8_t(d);
      operand[1] = uint8_t(d >> 8);
      operand[2] = uint8_t(d >> 16);
    }
    // Operand bytes are never taken for opcodes.
    i += 5;
  }
}

}  // namespace vell
