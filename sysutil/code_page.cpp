/*
 * Builds code pages from lead-byte tables, where PreviousChar finds a character's start by
 * stepping forward from the beginning over whole characters.
 */
#include "sysutil/code_page.h"

namespace vell {

TLeadByteCodePage::TLeadByteCodePage(std::initializer_list<std::pair<uint8_t, uint8_t>> leadRanges) {
  for (const auto& range : leadRanges)
    for (unsigned b = range.first; b <= range.second; ++b) LeadBytes[b] = true;
}

const char* TLeadByteCodePage::PreviousChar(const char* start, const char* position) const {
  const char* p = start;
  while (p < position) {
    const char* next = p + (IsLeadByte(uint8_t(*p)) ? 2 : 1);
    if (next >= position) break;
    p = next;
  }
  return p;
}

const TCodePage& SingleByteCodePage() {
  static const TLeadByteCodePage codePage({});
  return codePage;
}

const TCodePage& CodePage932() {
  static const TLeadByteCodePage codePage({{0x81, 0x9F}, {0xE0, 0xFC}});
  return codePage;
}

}  // namespace vell
