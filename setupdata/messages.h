#pragma once
// Message data of a language, which fills the table of the active
// language's texts.

#include <cstddef>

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

// Always the built-in English corruption text, never message 149.
[[noreturn]] void RaiseMessagesCorrupt();

}  // namespace vell
