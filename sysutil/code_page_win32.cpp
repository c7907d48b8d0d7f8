/*
 * Gives the system's ANSI code page, created once on first use, by handing the lead-byte test and
 * the step back to IsDBCSLeadByte and CharPrevA.
 */
#include <windows.h>

#include "sysutil/code_page.h"

namespace vell {
namespace {

class TAnsiCodePage : public TCodePage {
 public:
  bool IsLeadByte(uint8_t byte) const override { return IsDBCSLeadByte(byte) != FALSE; }
  const char* PreviousChar(const char* start, const char* position) const override {
    return CharPrevA(start, position);
  }
};

}  // namespace

const TCodePage& AnsiCodePage() {
  static const TAnsiCodePage codePage;
  return codePage;
}

}  // namespace vell
