// The choice of a path's ANSI form over any UTF-16 path (TMP and TEMP are
// anyone's to set), in a Latin-1 code page, with short names kept, given
// back long, or failing: first byte mod 3. The rest is the path, UTF-16LE.
// A result names the same path: the same separators in the same places,
// each component itself or its own short name, and never a character the
// code page lacks; a refusal only where a short name was needed and
// missing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sysutil/ansi_path.h"
#include "tests/support/latin1_ansi_paths.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A short name of plain ASCII made from the component and its length, so
// that it differs from the long one whenever that is not 8.3 already.
std::wstring ShortNameOf(const std::wstring& component) {
  if (component.size() <= 8) {
    bool plain = true;
    for (wchar_t c : component) plain = plain && c >= L'!' && c < 0x7F && c != L'.';
    if (plain) return component;
  }
  std::wstring name;
  for (wchar_t c : component)
    if (name.size() < 4 && c >= L'A' && c <= L'Z') name += c;
  return name + L'~' + wchar_t(L'A' + component.size() % 26);
}

std::vector<std::wstring> Split(const std::wstring& path, std::wstring& separators) {
  std::vector<std::wstring> components(1);
  for (wchar_t c : path) {
    if (IsSeparator(c)) {
      separators += c;
      components.emplace_back();
    } else {
      components.back() += c;
    }
  }
  return components;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto mode = vell::testing::TShortNames(data[0] % 3);
  std::wstring path;
  for (size_t i = 1; i + 1 < size; i += 2) path += wchar_t(data[i] | data[i + 1] << 8);
  const std::string result = vell::ExactAnsiPath(path, vell::testing::TLatin1AnsiPaths(mode, ShortNameOf));

  std::wstring separators;
  const std::vector<std::wstring> components = Split(path, separators);
  bool allHeld = true;
  for (const std::wstring& c : components)
    for (wchar_t ch : c) allHeld = allHeld && ch <= 0xFF;
  if (result.empty()) {
    // Refused: something needed a short name, and none was to be had.
    Require(path.empty() || (!allHeld && mode != vell::testing::snKept));
    return 0;
  }
  if (allHeld && path.size() < vell::kMaxAnsiPath) Require(result == std::string(path.begin(), path.end()));

  std::wstring read;
  for (char c : result) read += wchar_t(uint8_t(c));
  std::wstring readSeparators;
  const std::vector<std::wstring> readComponents = Split(read, readSeparators);
  Require(readSeparators == separators && readComponents.size() == components.size());
  for (size_t i = 0; i < components.size(); ++i) {
    const bool same = readComponents[i] == components[i];
    Require(same || (mode == vell::testing::snKept && readComponents[i] == ShortNameOf(components[i])));
  }
  return 0;
}
