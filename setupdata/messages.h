#pragma once
// Message data of a language, the table of the active language's texts,
// and the substitution of %1 to %9.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/loader_messages.h"

namespace vell {

constexpr size_t kMessageDataHeaderSize = 80;
constexpr unsigned kMessageDataSignatureSize = 64;
// "Vell Setup Messages (5.1.11)" followed by 36 NUL bytes.
extern const char kMessageDataSignature[kMessageDataSignatureSize];

// Checks message data and replaces all 207 entries of LoaderMessages;
// raises RaiseMessagesCorrupt on the first failed check.
void LoadLoaderMessages(const void* data, size_t size);
// Empties all entries; runs at process exit.
void ClearLoaderMessages();

// Replaces %1..%9 by existing arguments; other percent signs stay, and
// "%%" becomes "%". Arguments are not scanned again.
std::string SubstituteArgs(const std::string& text, const std::vector<std::string>& args);
std::string FormatLoaderMessage(int number, const std::vector<std::string>& args);
std::string FormatLoaderMessage(int number, const std::string& arg);

// Always the built-in English corruption text, never message 149.
[[noreturn]] void RaiseMessagesCorrupt();

}  // namespace vell
