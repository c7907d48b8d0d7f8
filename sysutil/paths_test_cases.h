#pragma once
// Path cases shared by the code-page table tests and the tests against the
// system's code page 932.

#include <string>

#include "sysutil/paths.h"

namespace vell::testing {

enum TPathOp { poWithTrailing, poWithout, poName, poTmpExtension, poRootLength, poFullStop };

inline std::string ApplyPathOp(TPathOp op, const std::string& path, const TCodePage& codePage) {
  switch (op) {
    case poWithTrailing: return WithTrailingSeparator(path, codePage);
    case poWithout: return WithoutTrailingSeparators(path, codePage);
    case poName: return NamePart(path, codePage);
    case poTmpExtension: return ReplaceExtension(path, ".tmp", codePage);
    case poRootLength: return std::to_string(RootPartLength(path, codePage));
    case poFullStop: return AppendFullStop(path, codePage);
  }
  return "?";
}

struct TDoubleByteCase {
  TPathOp Op;
  const char* Path;
  const char* In932;
  const char* InSingleByte;
};

// 0x95 0x5C and 0x83 0x5C are characters whose second byte is '\';
// 0x82 0x60 is a full-width letter.
inline const TDoubleByteCase kDoubleByteCases[] = {
    {poWithTrailing, "C:\\dir\\\x95\\", "C:\\dir\\\x95\\\\", "C:\\dir\\\x95\\"},
    {poWithout, "C:\\dir\\\x95\\", "C:\\dir\\\x95\\", "C:\\dir\\\x95"},
    {poWithout, "C:\\\x95\\\\/", "C:\\\x95\\", "C:\\\x95"},
    {poName, "C:\\dir\\\x95\\", "\x95\\", ""},
    {poName, "C:\\\x83\\x.exe", "\x83\\x.exe", "x.exe"},
    {poTmpExtension, "d\\\x81.exe", "d\\\x81.exe.tmp", "d\\\x81.tmp"},
    {poRootLength, "\x82\x60:\\dir", "4", "0"},
    {poRootLength, "\\\\\x95\\x\\y", "7", "5"},
    // The trail byte 0x81 is also a lead byte: only a scan from the start
    // sees that the final '\' is a character of its own.
    {poWithTrailing, "\x81\x81\\", "\x81\x81\\", "\x81\x81\\"},
    {poWithout, "x\x81\x81\\", "x\x81\x81", "x\x81\x81"},
    // A lead byte at the very end is a character of its own.
    {poWithTrailing, "a\x95", "a\x95\\", "a\x95\\"},
    {poFullStop, "\x82\xA0", "\x82\xA0.", "\x82\xA0."},
};

}  // namespace vell::testing
