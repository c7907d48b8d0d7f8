#include "setupdata/messages.h"

#include <cstring>

#include "base/bytes.h"
#include "base/exceptions.h"
#include "container/crc32.h"

namespace vell {

const char kMessageDataSignature[kMessageDataSignatureSize] = "Vell Setup Messages (5.1.11)";

void LoadLoaderMessages(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size <= kMessageDataHeaderSize) RaiseMessagesCorrupt();
  if (std::memcmp(bytes, kMessageDataSignature, kMessageDataSignatureSize) != 0) RaiseMessagesCorrupt();
  const uint32_t messageCount = GetU32LE(bytes + 64);
  const uint32_t dataSize = GetU32LE(bytes + 68);
  const uint32_t dataSizeNot = GetU32LE(bytes + 72);
  const uint32_t messagesCrc = GetU32LE(bytes + 76);
  if (dataSize != ~dataSizeNot || size != dataSize || messageCount != kLoaderMessageCount) RaiseMessagesCorrupt();
  if (Crc32Of(bytes + kMessageDataHeaderSize, dataSize - kMessageDataHeaderSize) != messagesCrc ||
      bytes[dataSize - 1] != 0) {
    RaiseMessagesCorrupt();
  }
  // Texts are stored one by one: data that runs out early leaves the
  // entries before the gap replaced, as the caller expects.
  size_t cursor = kMessageDataHeaderSize;
  for (auto& entry : LoaderMessages) {
    if (cursor >= dataSize) RaiseMessagesCorrupt();
    const auto* text = bytes + cursor;
    // The final byte is a NUL, so the search always ends inside the data.
    const size_t length = std::strlen(reinterpret_cast<const char*>(text));
    entry.assign(reinterpret_cast<const char*>(text), length);
    cursor += length + 1;
  }
}

void ClearLoaderMessages() {
  for (auto& entry : LoaderMessages) entry = std::string();
}

void RaiseMessagesCorrupt() { throw Exception(kBuiltInCorruptText); }

}  // namespace vell
