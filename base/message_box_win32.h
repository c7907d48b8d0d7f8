#pragma once
// The loader's message boxes, whose texts are UTF-8 (base/text.h).

#include <cstdint>
#include <string>

namespace vell {

// Shows a modal box with no owner window and returns the button chosen, or
// 0 when the box could not be shown. A null caption lets the system show
// its default one. On the NT platform the texts reach the box as UTF-16,
// so that every character shows whatever the ANSI code page; the older
// platform, whose wide functions are mostly stubs, gets them through the
// ANSI code page.
int ShowMessageBox(const std::string& text, const std::string* caption, uint32_t flags);

}  // namespace vell
