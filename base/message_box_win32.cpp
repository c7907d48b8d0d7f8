/*
 * Shows a box through the wide or the ANSI call, chosen by IsNtPlatform. Both paths start from
 * UTF-8. The ANSI path goes through UTF-16 and on to the ANSI code page.
 */
#include "base/message_box_win32.h"

#include <windows.h>

#include "base/platform_win32.h"
#include "base/text.h"
#include "base/text_win32.h"

namespace vell {
namespace {

// Goes through UTF-16, since the conversion to CP_ACP starts from wide characters.
std::string ToAnsi(const std::string& utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  return WideToCodePage(CP_ACP, 0, reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

}  // namespace

int ShowMessageBox(const std::string& text, const std::string* caption, uint32_t flags) {
  if (!IsNtPlatform()) {
    const std::string ansiText = ToAnsi(text);
    // Left empty when there is no caption; the call below then passes null, not this empty string.
    const std::string ansiCaption = caption ? ToAnsi(*caption) : std::string();
    return MessageBoxA(nullptr, ansiText.c_str(), caption ? ansiCaption.c_str() : nullptr, flags);
  }
  // Both texts become UTF-16 before the wide call, and a null caption stays null.
  const std::u16string wideText = Utf8ToUtf16(text);
  const std::u16string wideCaption = caption ? Utf8ToUtf16(*caption) : std::u16string();
  return MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(wideText.c_str()),
                     caption ? reinterpret_cast<const wchar_t*>(wideCaption.c_str()) : nullptr, flags);
}

}  // namespace vell
