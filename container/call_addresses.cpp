#include "container/call_addresses.h"

#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <emmintrin.h>

#include "base/sse_state.h"
#define VELL_CALL_SCAN_SSE2 1
#endif

namespace vell {
namespace {

// The index of the first E8 or E9 byte in [i, end), or `end`. Eight bytes
// at a time: a byte of `x` is E8/E9 exactly when it is zero in
// (x & FE..FE) ^ E8..E8, and the lowest byte flagged by the usual
// has-a-zero-byte test is always a true zero.
int32_t NextOpcode(const uint8_t* buffer, int32_t i, int32_t end) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  for (; end - i >= 8; i += 8) {
    uint64_t x;
    std::memcpy(&x, buffer + i, 8);
    const uint64_t z = (x & (0xFE * kOnes)) ^ (0xE8 * kOnes);
    const uint64_t zeroBytes = (z - kOnes) & ~z & (0x80 * kOnes);
    if (zeroBytes) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      return i + __builtin_clzll(zeroBytes) / 8;
#else
      return i + __builtin_ctzll(zeroBytes) / 8;
#endif
    }
  }
  while (i < end && (buffer[i] & 0xFE) != 0xE8) ++i;
  return i;
}

#ifdef VELL_CALL_SCAN_SSE2
// The same, sixteen bytes at a time; the last few go to the scan above.
// Several times faster on a 32-bit processor, whose 64-bit words are pairs
// of registers.
__attribute__((target("sse2"))) int32_t NextOpcodeSse2(const uint8_t* buffer, int32_t i, int32_t end) {
  const __m128i low = _mm_set1_epi8(char(0xFE));
  const __m128i opcode = _mm_set1_epi8(char(0xE8));
  for (; end - i >= 16; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + i));
    const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, low), opcode));
    if (found) return i + __builtin_ctz(unsigned(found));
  }
  return NextOpcode(buffer, i, end);
}

// The system reports SSE2 only where the processor has it and the system
// keeps its registers for each thread.
bool HasSse2() {
  static const bool has = SystemSavesSseState();
  return has;
}
#endif

}  // namespace

int32_t TCallAddressStream::Advance(int32_t available) {
  // An opcode is converted once its four operand bytes are there, so one
  // in the last four bytes of the buffer never is.
  const int32_t end = available - 4;
#ifdef VELL_CALL_SCAN_SSE2
  const auto scan = HasSse2() ? &NextOpcodeSse2 : &NextOpcode;
#else
  const auto scan = &NextOpcode;
#endif
  int32_t i = scan(Buffer, Next, end);
  for (; i < end; i = scan(Buffer, i, end)) {
    uint8_t* operand = Buffer + i + 1;
    const uint8_t top = operand[3];
    if (top == 0x00 || top == 0xFF) {
      const uint32_t next = (AddressOffset + uint32_t(i) + 5) & 0xFFFFFF;
      uint32_t d = operand[0] | uint32_t(operand[1]) << 8 | uint32_t(operand[2]) << 16;
      // The top byte flips exactly when the relative displacement has bit
      // 23 set, so short backward and forward calls both store 0x00.
      if (ToAbsolute) {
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
  // Bytes before i were either examined or converted as operands; from i
  // on, a call not yet converted may still change them.
  Next = i;
  return available == Size ? Size : i;
}

}  // namespace vell
