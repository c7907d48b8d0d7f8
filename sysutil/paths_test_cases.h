#pragma once
// Path cases shared by the code-page table tests and the tests against the
// system's own code page.

#include <string>

#include "sysutil/paths.h"

namespace vell::testing {

enum TPathOp { poWithTrailing, poWithout, poName, poTmpExtension, poRootLength };

inline std::string ApplyPathOp(TPathOp op, const std::string& path, const TCodePage& codePage) {
  switch (op) {
    case poWithTrailing: return WithTrailingSeparator(path, codePage);
    case poWithout: return WithoutTrailingSeparators(path, codePage);
    case poName: return NamePart(path, codePage);
    case poTmpExtension: return ReplaceExtension(path, ".tmp", codePage);
    case poRootLength: return std::to_string(RootPartLength(path, codePage));
  }
  return "?";
}

struct TAsciiCase {
  TPathOp Op;
  const char* Path;
  const char* Expected;
};

// Pure ASCII paths read the same in every code page.
inline const TAsciiCase kAsciiCases[] = {
    {poWithTrailing, "", ""},
    {poWithTrailing, "C:", "C:\\"},
    {poWithTrailing, "C:\\", "C:\\"},
    {poWithTrailing, "dir/", "dir/"},
    {poWithTrailing, "dir", "dir\\"},
    {poWithout, "C:\\dir\\\\", "C:\\dir"},
    {poWithout, "C:\\", "C:\\"},
    {poWithout, "C:\\\\", "C:\\"},
    {poWithout, "\\", "\\"},
    {poWithout, "/", "/"},
    {poWithout, "\\\\", "\\\\"},
    {poWithout, "\\\\server\\share\\", "\\\\server\\share"},
    {poWithout, "dir\\", "dir"},
    {poWithout, "", ""},
    {poName, "C:\\dir\\setup.exe", "setup.exe"},
    {poName, "C:setup.exe", "setup.exe"},
    {poName, "dir/file", "file"},
    {poName, "\\\\server\\share", ""},
    {poName, "C:\\dir\\", ""},
    {poTmpExtension, "setup.exe", "setup.tmp"},
    {poTmpExtension, "setup", "setup.tmp"},
    {poTmpExtension, "my.setup.exe", "my.setup.tmp"},
    {poTmpExtension, "file.", "file.tmp"},
    {poTmpExtension, "C:\\dir.d\\setup", "C:\\dir.d\\setup.tmp"},
    {poTmpExtension, ".hidden", ".tmp"},
    {poTmpExtension, "\\\\srv.x\\share.y", "\\\\srv.x\\share.y.tmp"},
    {poRootLength, "\\\\server\\share\\dir", "14"},
    {poRootLength, "\\\\server", "8"},
    {poRootLength, "\\\\", "2"},
    {poRootLength, "\\\\server\\\\\\share\\x", "16"},
    {poRootLength, "C:\\dir", "3"},
    {poRootLength, "C:", "2"},
    {poRootLength, "C:dir", "2"},
    {poRootLength, "/dir", "1"},
    {poRootLength, "dir\\x", "0"},
    {poRootLength, "", "0"},
};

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
};

}  // namespace vell::testing
