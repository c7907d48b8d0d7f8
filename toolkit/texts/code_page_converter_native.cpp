#include "toolkit/texts/code_page_converter.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "toolkit/errors/build_error.h"
#include "toolkit/texts/code_pages.h"

namespace vell {

namespace {

// Where iconv's table differs from Windows' in a way the round trip cannot
// see. In 950 iconv writes four box-drawing characters with the codes that
// both read back the same, Windows with the others; in 1255 iconv lacks
// 0xCA, which Windows reads as HEBREW POINT HOLAM HASER FOR VAV.
struct TCharacterOverride {
  uint32_t CodePage;
  uint32_t CodePoint;
  const char* Bytes;
};
constexpr TCharacterOverride kOverrides[] = {
    {950, 0x2550, "\xF9\xF9"}, {950, 0x255E, "\xF9\xE9"}, {950, 0x256A, "\xF9\xEA"},
    {950, 0x2561, "\xF9\xEB"}, {1255, 0x05BA, "\xCA"},
};

class TIconv {
 public:
  TIconv(const char* to, const char* from) : Handle(iconv_open(to, from)) {
    if (Handle == reinterpret_cast<iconv_t>(-1)) {
      throw EBuildError(std::string("the C library cannot convert from ") + from + " to " + to);
    }
  }
  ~TIconv() { iconv_close(Handle); }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;

  // All of `in` converted from scratch, or false. A conversion that iconv
  // itself calls irreversible counts as none.
  bool Convert(std::string_view in, std::string& out) {
    iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(in.size() * 8 + 16);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    if (iconv(Handle, &inPtr, &inLeft, &outPtr, &outLeft) != 0 || inLeft != 0) return false;
    // Stateful code pages (1255, 1258) hold a base letter back until they
    // know whether a combining mark follows.
    if (iconv(Handle, nullptr, nullptr, &outPtr, &outLeft) != 0) return false;
    out.assign(buffer.data(), size_t(outPtr - buffer.data()));
    return true;
  }

 private:
  iconv_t Handle;
};

std::string Utf32(uint32_t c) {
  const char bytes[4] = {char(c), char(c >> 8), char(c >> 16), char(c >> 24)};
  return std::string(bytes, 4);
}

}  // namespace

struct TCodePageConverter::TState {
  TState(uint32_t codePage, const std::string& name)
      : CodePage(codePage), To(name.c_str(), "UTF-32LE"), From("UTF-32LE", name.c_str()) {}
  uint32_t CodePage;
  TIconv To;
  TIconv From;
};

TCodePageConverter::TCodePageConverter(uint32_t codePage) {
  if (codePage == 0 || !IsSupportedCodePage(codePage))
    throw EBuildError("code page " + std::to_string(codePage) + " has no conversion");
  // glibc's iconv knows Windows' code page N as CPN.
  State = std::make_unique<TState>(codePage, "CP" + std::to_string(codePage));
}

TCodePageConverter::~TCodePageConverter() = default;

std::string TCodePageConverter::Encode(uint32_t c) {
  // iconv writes the Hebrew presentation forms as the letters and points
  // they stand for; Windows refuses them like any character it lacks.
  if (State->CodePage == 1255 && c >= 0xFB1D && c <= 0xFB4F) return {};
  for (const TCharacterOverride& o : kOverrides) {
    if (o.CodePage == State->CodePage && o.CodePoint == c) return o.Bytes;
  }
  std::string bytes;
  if (!State->To.Convert(Utf32(c), bytes)) return {};
  // iconv also writes characters the code page lacks as a look-alike that
  // reads back as another one (in 932 the yen sign as the backslash byte
  // 0x5C, the overline as 0x7E, the wave dash as the fullwidth tilde);
  // Windows refuses those.
  uint32_t back;
  if (!Decode(bytes, back) || back != c) return {};
  return bytes;
}

bool TCodePageConverter::Decode(std::string_view bytes, uint32_t& c) {
  for (const TCharacterOverride& o : kOverrides) {
    if (o.CodePage == State->CodePage && bytes == o.Bytes) {
      c = o.CodePoint;
      return true;
    }
  }
  std::string utf32;
  if (!State->From.Convert(bytes, utf32) || utf32.size() != 4) return false;
  const auto byte = [&](size_t i) { return uint32_t(uint8_t(utf32[i])); };
  c = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
  return true;
}

}  // namespace vell
