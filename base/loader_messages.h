#pragma once
// The 207 message texts of the active language, shared by every part of the
// loader, and the substitution of %1 to %9 into them. All entries are empty
// until a language has been activated; an empty entry 149 therefore means
// "no language loaded yet".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vell {

constexpr int kLoaderMessageCount = 207;

// The messages the loader itself uses; the others are loaded but unused.
enum TLoaderMessage : int {
  MsgDirCreateFailed = 47,
  MsgRestartFailed = 66,
  MsgErrorCaption = 68,
  MsgTooManyFilesInDir = 69,
  MsgWin32ErrorFormat = 96,
  MsgTempFileCreateFailed = 97,
  MsgTempExecFailed = 98,
  MsgAppTitle = 148,
  MsgDataCorrupt = 149,
  MsgStartupPrompt = 152,
};

// The same ten, in number order.
inline constexpr TLoaderMessage kUsedLoaderMessages[] = {
    MsgDirCreateFailed, MsgRestartFailed,        MsgErrorCaption,   MsgTooManyFilesInDir, MsgWin32ErrorFormat,
    MsgTempFileCreateFailed, MsgTempExecFailed, MsgAppTitle,       MsgDataCorrupt,       MsgStartupPrompt,
};

// Written only by LoadLoaderMessages and ClearLoaderMessages, as stored:
// in the code page below.
extern std::array<std::string, kLoaderMessageCount> LoaderMessages;
// The code page LoaderMessages are written in: the active entry's CodePage,
// which is 0 (the system's ANSI code page) for an entry that names none and
// before any entry is active. The setup's title is read in it as well.
extern uint32_t LoaderMessagesCodePage;

// Shown when no message can be trusted; always English.
extern const char kBuiltInCorruptText[];

// Replaces %1..%9 by existing arguments; other percent signs stay, and
// "%%" becomes "%". Arguments are not scanned again. Works on the bytes of
// any code page that writes '%' and the digits as ASCII does.
std::string SubstituteArgs(const std::string& text, const std::vector<std::string>& args);

// Message `number` in UTF-8.
std::string LoaderMessageText(int number);
// The same with %1..%9 replaced by `args`, which are texts of the system's
// ANSI code page such as the paths the messages name.
std::string FormatLoaderMessage(int number, const std::vector<std::string>& args);
std::string FormatLoaderMessage(int number, const std::string& arg);

}  // namespace vell
