#include "container/crc32.h"

#include <array>

#include "base/sse_state.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define VELL_CRC32_CLMUL 1
#endif

namespace vell {
namespace {

// Without carry-less multiplication, slicing by eight: Tables[0] is the byte-at-a-time table of the reflected
// polynomial; Tables[k][b] is the running value's change for byte b
// followed by k zero bytes, so eight bytes take eight independent lookups.
using TCrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr TCrcTables MakeTables() {
  TCrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i;
    for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    t[0][i] = v;
  }
  for (size_t k = 1; k < t.size(); ++k)
    for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr TCrcTables Tables = MakeTables();
static_assert(Tables[0][1] == 0x77073096u && Tables[0][255] == 0x2D02EF8Du);

// Little-endian, whatever the host; compilers make this one load on x86.
inline uint32_t LoadU32LE(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

#ifdef VELL_CRC32_CLMUL
// Carry-less multiplication folds 64 bytes per round into four 128-bit
// lanes, then one lane, then reduces it to the 32-bit value (Barrett).
// The constants are powers of x modulo the polynomial, bit-reflected:
// x^(4*128+32), x^(4*128-32) for the four-lane fold, x^(128+32), x^(128-32)
// for the one-lane fold, x^64 for 64 to 32 bits, then the polynomial and
// its Barrett quotient. Takes a multiple of 16 bytes, at least 64.
#define VELL_CLMUL __attribute__((target("pclmul,sse4.1")))

VELL_CLMUL inline __m128i Load(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

VELL_CLMUL inline __m128i Fold(__m128i lane, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)), next);
}

VELL_CLMUL uint32_t FoldWithClmul(uint32_t value, const uint8_t* p, size_t size) {
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(value)));
  __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
  p += 64;
  size -= 64;
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  for (; size >= 64; p += 64, size -= 64) {
    x1 = Fold(x1, k1k2, Load(p));
    x2 = Fold(x2, k1k2, Load(p + 16));
    x3 = Fold(x3, k1k2, Load(p + 32));
    x4 = Fold(x4, k1k2, Load(p + 48));
  }
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  x1 = Fold(x1, k3k4, x2);
  x1 = Fold(x1, k3k4, x3);
  x1 = Fold(x1, k3k4, x4);
  for (; size >= 16; p += 16, size -= 16) x1 = Fold(x1, k3k4, Load(p));

  // 128 to 64 bits, then 64 to 32.
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), _mm_srli_si128(x1, 4));
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

// Asked of the processor directly: the run-time library's own detection
// would add kilobytes to the loader. The processor's answer alone does not
// say that the system keeps the SSE registers of each thread.
bool HasClmul() {
  static const bool has = [] {
    unsigned eax, ebx, ecx, edx;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_PCLMUL) && (ecx & bit_SSE4_1) &&
           SystemSavesSseState();
  }();
  return has;
}
#endif

}  // namespace

uint32_t Crc32Update(uint32_t value, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
#ifdef VELL_CRC32_CLMUL
  if (size >= 64 && HasClmul()) {
    const size_t folded = size & ~size_t(15);
    value = FoldWithClmul(value, p, folded);
    p += folded;
    size -= folded;
  }
#endif
  for (; size >= 8; p += 8, size -= 8) {
    const uint32_t low = LoadU32LE(p) ^ value;
    const uint32_t high = LoadU32LE(p + 4);
    value = Tables[7][low & 0xFF] ^ Tables[6][(low >> 8) & 0xFF] ^ Tables[5][(low >> 16) & 0xFF] ^
            Tables[4][low >> 24] ^ Tables[3][high & 0xFF] ^ Tables[2][(high >> 8) & 0xFF] ^
            Tables[1][(high >> 16) & 0xFF] ^ Tables[0][high >> 24];
  }
  for (; size > 0; ++p, --size) value = Tables[0][(value ^ *p) & 0xFF] ^ (value >> 8);
  return value;
}

}  // namespace vell
