#pragma once
// Reproducible test content.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vell::testdata {

// `size` pseudo-random bytes, the same for the same seed: content that does
// not compress, so blocks of it have predictable chunk counts.
inline std::string Pattern(size_t size, uint32_t seed = 1) {
  std::string s(size, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245 + 12345;
    c = char(seed >> 16);
  }
  return s;
}

}  // namespace vell::testdata
