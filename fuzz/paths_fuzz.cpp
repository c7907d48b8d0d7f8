// The path routines over any bytes, in a single-byte code page or in code
// page 932, whose trail bytes include '\' and '.'. First byte, bit 0: 932.
// The routines must agree with a plain forward walk of the characters:
// every split point they report lies on a character boundary, and the
// parts they cut off fit back together.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sysutil/code_page.h"
#include "sysutil/paths.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Byte offsets at which characters start, and the length as the end.
std::vector<size_t> CharStarts(const std::string& path, const vell::TCodePage& codePage) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < path.size(); i += codePage.IsLeadByte(uint8_t(path[i])) && i + 1 < path.size() ? 2 : 1) {
    starts.push_back(i);
  }
  return starts;
}

bool IsBoundary(const std::vector<size_t>& starts, size_t offset, size_t length) {
  if (offset == length) return true;
  for (size_t s : starts) {
    if (s == offset) return true;
  }
  return false;
}

bool IsPrefix(const std::string& prefix, const std::string& s) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const vell::TCodePage& codePage = (data[0] & 1) ? vell::CodePage932() : vell::SingleByteCodePage();
  const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<size_t> starts = CharStarts(path, codePage);

  for (size_t position = 1; position <= path.size(); ++position) {
    const size_t n = vell::CharByteCount(path, position, codePage);
    Require(n == 1 || (n == 2 && position < path.size()));
  }
  const char* last = vell::LastCharPtr(path, codePage);
  Require(path.empty() ? last == nullptr : size_t(last - path.data()) == starts.back());

  const size_t root = vell::RootPartLength(path, codePage);
  const size_t dir = vell::DirPartLength(path, codePage);
  Require(root <= dir && dir <= path.size());
  Require(IsBoundary(starts, root, path.size()) && IsBoundary(starts, dir, path.size()));
  Require(dir == root || vell::IsSeparatorByte(path[dir - 1]));
  Require(vell::NamePart(path, codePage) == path.substr(dir));

  const size_t dot = vell::ExtDotPosition(path, codePage);
  Require(dot == 0 || (dot > dir && path[dot - 1] == '.' && IsBoundary(starts, dot - 1, path.size())));
  const std::string replaced = vell::ReplaceExtension(path, ".tmp", codePage);
  Require(replaced == (dot == 0 ? path : path.substr(0, dot - 1)) + ".tmp");

  const std::string trimmed = vell::WithoutTrailingSeparators(path, codePage);
  Require(IsPrefix(trimmed, path) && trimmed.size() >= root);
  Require(IsBoundary(starts, trimmed.size(), path.size()));
  for (size_t i = trimmed.size(); i < path.size(); ++i) Require(vell::IsSeparatorByte(path[i]));

  const std::string withSeparator = vell::WithTrailingSeparator(path, codePage);
  Require(withSeparator == path || withSeparator == path + "\\");
  return 0;
}
