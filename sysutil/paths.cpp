/*
 * Splits 8-bit path strings into root, directory, name and extension, stepping by characters of
 * the given code page. This way a double-byte character whose trail byte equals '\' is never taken
 * for a separator. Positions p are 1-based and name the byte path[p-1]. RootPartLength is the
 * start for DirPartLength, which ExtDotPosition and NamePart build on.
 */
#include "sysutil/paths.h"

namespace vell {

bool IsSeparatorByte(char byte) { return byte == '\\' || byte == '/'; }

// 2 only when the byte before `position` is a lead byte and a byte follows it. For "a\x95\\" in
// code page 932, position 2 gives 2.
size_t CharByteCount(const std::string& path, size_t position, const TCodePage& codePage) {
  if (position >= 1 && position < path.size() && codePage.IsLeadByte(uint8_t(path[position - 1])))
    return 2;
  return 1;
}

const char* LastCharPtr(const std::string& path, const TCodePage& codePage) {
  if (path.empty()) return nullptr;
  return codePage.PreviousChar(path.data(), path.data() + path.size());
}

std::string WithTrailingSeparator(const std::string& path, const TCodePage& codePage) {
  // Tests the first byte of the last character, so "\x95\\" in code page 932 still gets a
  // backslash added.
  if (path.empty() || IsSeparatorByte(*LastCharPtr(path, codePage))) return path;
  return path + '\\';
}

size_t RootPartLength(const std::string& path, const TCodePage& codePage) {
  const size_t length = path.size();
  if (length >= 2 && IsSeparatorByte(path[0]) && IsSeparatorByte(path[1])) {
    // "\\server\share": the root ends before the second separator group.
    size_t p = 3;
    int groups = 0;
    while (p <= length) {
      if (IsSeparatorByte(path[p - 1])) {
        if (++groups == 2) break;
        while (p <= length && IsSeparatorByte(path[p - 1])) ++p;
      } else {
        p += CharByteCount(path, p, codePage);
      }
    }
    // p - 1 counts the bytes before the second separator group: "\\server\share\dir" gives 14.
    // With no second group p runs to length + 1, so "\\server" gives 8.
    return p - 1;
  }
  if (length >= 1 && IsSeparatorByte(path[0])) return 1;
  if (length > 0) {
    // A drive letter may be a double-byte character.
    const size_t w = CharByteCount(path, 1, codePage);
    // w is the byte count of the first character: for "\x82\x60:\dir" in code page 932, w is 2 and
    // the root is 4.
    if (length >= w + 1 && path[w] == ':')
      return length >= w + 2 && IsSeparatorByte(path[w + 1]) ? w + 2 : w + 1;
  }
  return 0;
}

size_t DirPartLength(const std::string& path, const TCodePage& codePage) {
  size_t result = RootPartLength(path, codePage);
  for (size_t p = result + 1; p <= path.size(); p += CharByteCount(path, p, codePage))
    if (IsSeparatorByte(path[p - 1])) result = p;
  return result;
}

size_t ExtDotPosition(const std::string& path, const TCodePage& codePage) {
  size_t result = 0;
  for (size_t p = DirPartLength(path, codePage) + 1; p <= path.size();
       p += CharByteCount(path, p, codePage))
    if (path[p - 1] == '.') result = p;
  return result;
}

std::string NamePart(const std::string& path, const TCodePage& codePage) {
  return path.substr(DirPartLength(path, codePage));
}

std::string ReplaceExtension(const std::string& path, const std::string& extension,
                             const TCodePage& codePage) {
  const size_t dot = ExtDotPosition(path, codePage);
  if (dot == 0) return path + extension;
  // dot - 1 cuts just before the dot: ".hidden" has its dot at 1, so only `extension` remains.
  return path.substr(0, dot - 1) + extension;
}

std::string WithoutTrailingSeparators(const std::string& path, const TCodePage& codePage) {
  const size_t root = RootPartLength(path, codePage);
  size_t n = path.size();
  // Step back by characters: a trail byte equal to '\' is no separator.
  while (n > root && IsSeparatorByte(*codePage.PreviousChar(path.data(), path.data() + n))) --n;
  return n == path.size() ? path : path.substr(0, n);
}

}  // namespace vell
