/*
 * Picks a free name "kq-" plus five base-32 digits with a linear congruential generator.
 * SeedRandomFromClock sets the shared RandomSeed, and RandomBelow draws a start value from it.
 * FindFreeName then tries the names after that start in turn, wrapping, until the caller's
 * existence test reports one free.
 */
#include "sysutil/temp_dir.h"

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "sysutil/paths.h"

namespace vell {

uint32_t RandomSeed = 0;

namespace {

constexpr uint32_t kNameCount = 0x2000000;  // 2^25 names, five base-32 digits

void WriteBase32Digits(uint32_t number, char* digits) {
  static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  // Fills from the last digit back, five bits at a time, so bits above the 25th are dropped: 32
  // gives "00010".
  for (int i = 4; i >= 0; --i, number >>= 5) digits[i] = kAlphabet[number & 31];
}

}  // namespace

void SeedRandomFromClock(const std::function<TTimeOfDay()>& clock) {
  const TTimeOfDay t = clock();
  // Milliseconds since midnight: 12:34:56.789 gives (754 * 60 + 56) * 1000 + 789 = 45296789.
  RandomSeed = ((uint32_t(t.Hour) * 60 + t.Minute) * 60 + t.Second) * 1000 + t.Milliseconds;
}

uint32_t RandomBelow(uint32_t range) {
  RandomSeed = RandomSeed * 134775813u + 1;
  // The upper 32 bits of seed times range, always below range: seed 2099557098 with range 2^25
  // gives 2099557098 >> 7 = 16402789.
  return uint32_t((uint64_t(RandomSeed) * range) >> 32);
}

std::string Base32Digits(uint32_t number) {
  std::string digits(5, '0');
  WriteBase32Digits(number, &digits[0]);
  return digits;
}

std::string FindFreeName(const std::string& directory, const std::string& extension,
                         const std::function<bool(const std::string&)>& exists) {
  const std::string dir = WithTrailingSeparator(directory);
  const uint32_t start = RandomBelow(kNameCount);
  // Up to 2^25 - 1 tests: only the digits change from one to the next.
  std::string candidate = dir + "kq-00000" + extension;
  // Points just past "kq-", so each try rewrites only the five digits in place.
  char* digits = &candidate[dir.size() + 3];
  uint32_t n = start;
  for (;;) {
    if (++n >= kNameCount) n = 0;
    // Back at the start value: every other name is taken.
    if (n == start)
      throw Exception(FormatLoaderMessage(MsgTooManyFilesInDir, WithoutTrailingSeparators(dir)), toLanguage);
    WriteBase32Digits(n, digits);
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace vell
