#pragma once
// One character at a time between Unicode and a Windows code page, by the
// platform's own tables: the C library's iconv on the host, the system's
// conversion on Windows. Both sides give what Windows gives; the callers
// in ansi_encoding.cpp add the rules common to both.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vell {

class TCodePageConverter {
 public:
  // `codePage` is one of the code pages that IsSupportedCodePage accepts,
  // not 0.
  explicit TCodePageConverter(uint32_t codePage);
  ~TCodePageConverter();
  TCodePageConverter(const TCodePageConverter&) = delete;
  TCodePageConverter& operator=(const TCodePageConverter&) = delete;

  // The bytes of code point `c`, empty when the code page cannot hold it
  // so that it reads back as the same character.
  std::string Encode(uint32_t c);
  // True and the code point when `bytes` are exactly one character.
  bool Decode(std::string_view bytes, uint32_t& c);

 private:
  struct TState;
  std::unique_ptr<TState> State;
};

}  // namespace vell
