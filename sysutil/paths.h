#pragma once
// Path names as 8-bit strings in the ANSI code page. Positions count from 1
// (0 stands for none); lengths count bytes. Both '\' and '/' separate, and
// a separator that is added is always '\'. The root part ("C:\", "C:", a
// leading separator, "\\server\share") is never split or removed. No
// routine raises.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sysutil/code_page.h"

namespace vell {

bool IsSeparatorByte(char byte);

// 2 when the byte at `position` is a lead byte that is not the last byte
// of `path`, otherwise 1.
size_t CharByteCount(const std::string& path, size_t position,
                     const TCodePage& codePage = AnsiCodePage());

// The first byte of the last character of `path`; null for an empty path.
const char* LastCharPtr(const std::string& path, const TCodePage& codePage = AnsiCodePage());
// The result would point into a destroyed temporary.
const char* LastCharPtr(const std::string&& path, const TCodePage& codePage = AnsiCodePage()) =
    delete;

// `path` with a trailing backslash unless it is empty or already ends in a
// separator.
std::string WithTrailingSeparator(const std::string& path,
                                  const TCodePage& codePage = AnsiCodePage());

// Length of the root part, including the separator that belongs to it.
size_t RootPartLength(const std::string& path, const TCodePage& codePage = AnsiCodePage());

// Length of the directory part, up to and including its last separator;
// the root part's length when there is no separator after it.
size_t DirPartLength(const std::string& path, const TCodePage& codePage = AnsiCodePage());

// Position of the dot that starts the file name's extension; 0 for none.
size_t ExtDotPosition(const std::string& path, const TCodePage& codePage = AnsiCodePage());

// The bytes after the directory part.
std::string NamePart(const std::string& path, const TCodePage& codePage = AnsiCodePage());

// `path` with its extension replaced by `extension` (given with its dot),
// or with `extension` appended when it has none.
std::string ReplaceExtension(const std::string& path, const std::string& extension,
                             const TCodePage& codePage = AnsiCodePage());

// `path` without trailing separators; the root part stays whole.
std::string WithoutTrailingSeparators(const std::string& path,
                                      const TCodePage& codePage = AnsiCodePage());

#ifdef _WIN32
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// The full path, with the current directory in its exact ANSI form
// (AnsiPathOf; GetFullPathNameA on the older platform), or `path`
// unchanged when that fails or needs 4096 characters or more.
std::string ToFullPath(const std::string& path);
// GetFileAttributesA of the path without trailing separators, so that a
// directory answers the same with and without one.
uint32_t QueryPathAttributes(const std::string& path);
bool IsExistingDirectory(const std::string& path);
// True for an existing file or directory.
bool IsExistingPath(const std::string& path);
#endif

}  // namespace vell
