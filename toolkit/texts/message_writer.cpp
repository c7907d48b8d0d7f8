/*
 * Packs the kLoaderMessageCount texts into the loader's message data: a signature, the message
 * count, the total size, its bitwise complement and a CRC-32 of the body, then each text in number
 * order, ended by a NUL.
 */
#include "toolkit/texts/message_writer.h"

#include "base/bytes.h"
#include "container/crc32.h"
#include "setupdata/messages.h"
#include "toolkit/errors/build_error.h"

namespace vell {

std::string BuildMessageData(const std::vector<std::string>& texts) {
  if (texts.size() != size_t(kLoaderMessageCount)) {
    throw EBuildError("message data needs exactly " + std::to_string(kLoaderMessageCount) + " texts, not " +
                      std::to_string(texts.size()));
  }
  std::string body;
  for (size_t i = 0; i < texts.size(); ++i) {
    // The loader ends each text at its first NUL.
    if (texts[i].find('\0') != std::string::npos) {
      throw EBuildError("message " + std::to_string(i) + " holds a NUL byte");
    }
    body += texts[i];
    body += '\0';
  }
  // The size covers header and body and must fit in 31 bits; it is written once plain and once
  // inverted.
  const uint64_t size = kMessageDataHeaderSize + body.size();
  if (size > 0x7FFFFFFFu) throw EBuildError("message data is 2 GiB or longer");
  std::string out(kMessageDataSignature, kMessageDataSignatureSize);
  AppendU32LE(out, uint32_t(kLoaderMessageCount));
  AppendU32LE(out, uint32_t(size));
  AppendU32LE(out, ~uint32_t(size));
  AppendU32LE(out, Crc32Of(body.data(), body.size()));
  return out + body;
}

}  // namespace vell
