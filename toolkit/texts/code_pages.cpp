/*
 * Answers questions about kSupportedCodePages: whether a page is on the list, whether it is one of
 * the four double-byte pages, and the whole list as one phrase for the unsupported-page error.
 */
#include "toolkit/texts/code_pages.h"

#include <algorithm>
#include <iterator>

namespace vell {

bool IsSupportedCodePage(uint32_t codePage) {
  return std::find(std::begin(kSupportedCodePages), std::end(kSupportedCodePages), codePage) !=
         std::end(kSupportedCodePages);
}

bool IsDoubleByteCodePage(uint32_t codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

std::string SupportedCodePagesText() {
  // Runs of three or more consecutive numbers are written "first to last".
  std::string text;
  const size_t count = std::size(kSupportedCodePages);
  for (size_t i = 0; i < count;) {
    size_t last = i;
    while (last + 1 < count && kSupportedCodePages[last + 1] == kSupportedCodePages[last] + 1) ++last;
    // A run of only two numbers is written as two separate numbers. On the list, 0 to 950 each
    // stand alone and 1250 runs to 1258, giving "... 950 or 1250 to 1258"; " or " goes before the
    // entry that reaches the end.
    if (last - i < 2) last = i;
    if (i > 0) text += last + 1 == count ? " or " : ", ";
    text += std::to_string(kSupportedCodePages[i]);
    if (last > i) text += " to " + std::to_string(kSupportedCodePages[last]);
    i = last + 1;
  }
  return text;
}

std::string UnsupportedCodePageText(uint32_t codePage) {
  return "code page " + std::to_string(codePage) + " is not supported (" + SupportedCodePagesText() + ")";
}

}  // namespace vell
