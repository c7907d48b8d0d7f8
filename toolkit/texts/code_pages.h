#pragma once
// The Windows ANSI code pages the toolkit stores texts in: one list for the
// language files, the title and the conversions.

#include <cstdint>
#include <string>

namespace vell {

// 0 (plain ASCII, usable with any system code page), 874 (Thai), 932
// (Japanese), 936 (Simplified Chinese), 949 (Korean), 950 (Traditional
// Chinese) and 1250 to 1258.
inline constexpr uint32_t kSupportedCodePages[] = {0,    874,  932,  936,  949,  950,  1250, 1251,
                                                   1252, 1253, 1254, 1255, 1256, 1257, 1258};

bool IsSupportedCodePage(uint32_t codePage);

// Whether a character may take two bytes (932, 936, 949, 950).
bool IsDoubleByteCodePage(uint32_t codePage);

// The list for a reader: "0, 874, 932, 936, 949, 950 or 1250 to 1258".
std::string SupportedCodePagesText();

// "code page N is not supported (...)", listing the supported ones.
std::string UnsupportedCodePageText(uint32_t codePage);

}  // namespace vell
