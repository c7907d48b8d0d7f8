#pragma once
// Pieces of a setup made from fuzz input: language entries whose message
// data is packed by the builder, or raw bytes under a valid header, or raw
// bytes; and engines with calls and jumps. Structure-aware targets build
// their setups from these, so that most inputs pass the checks.

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/loader_messages.h"
#include "container/crc32.h"
#include "fuzz/fuzz_input.h"
#include "setupdata/messages.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/texts/message_writer.h"
#include "toolkit/writers/record_writer.h"

namespace vell::testing {

inline void Require(bool condition) {
  if (!condition) __builtin_trap();
}

inline uint32_t TakeCodePage(TFuzzInput& in) {
  static const uint32_t kCommon[] = {0, 932, 1252, 1251, 936};
  const uint8_t pick = in.Byte();
  return pick < 5 ? kCommon[pick] : in.U16();
}

// Message data around `texts` with a correct header, whatever the texts.
inline std::string UnderValidHeader(const std::string& texts) {
  const auto size = uint32_t(kMessageDataHeaderSize + texts.size());
  std::string data(kMessageDataSignature, kMessageDataSignatureSize);
  AppendU32LE(data, uint32_t(kLoaderMessageCount));
  AppendU32LE(data, size);
  AppendU32LE(data, ~size);
  AppendU32LE(data, Crc32Of(texts.data(), texts.size()));
  return data + texts;
}

struct TFuzzedLanguage {
  TLanguageInput Input;
  bool WriterMade = false;         // MessageData is BuildMessageData(Texts)
  std::vector<std::string> Texts;  // when WriterMade
};

// Name, LangId, CodePage, then the message data in one of three forms.
// Writer-made texts are split off a blob at line feeds.
inline TFuzzedLanguage TakeLanguage(TFuzzInput& in) {
  TFuzzedLanguage language;
  language.Input.Name = in.Bytes(8);
  language.Input.LangId = in.U32();
  language.Input.CodePage = TakeCodePage(in);
  const uint8_t form = in.Byte() % 3;
  const std::string blob = in.Bytes(2048);
  if (form != 0) {
    language.Input.MessageData = form == 1 ? UnderValidHeader(blob) : blob;
    return language;
  }
  language.Texts.resize(size_t(kLoaderMessageCount));
  size_t start = 0;
  for (size_t i = 0; i < language.Texts.size() && start <= blob.size(); ++i) {
    size_t end = blob.find('\n', start);
    if (end == std::string::npos) end = blob.size();
    language.Texts[i] = blob.substr(start, end - start);
    start = end + 1;
  }
  try {
    language.Input.MessageData = BuildMessageData(language.Texts);
    language.WriterMade = true;
  } catch (const EBuildError&) {
    Require(blob.find('\0') != std::string::npos);  // the only reason to refuse
  }
  return language;
}

// The input's bytes, grown to `size` with pseudo-random bytes from `seed`
// among which calls and jumps (E8, E9) have operands whose top byte is 00
// or FF, the ones whose addresses the builder converts.
inline std::string GrowEngine(std::string head, uint32_t size, uint32_t seed) {
  std::string engine = std::move(head);
  uint32_t x = seed | 1;
  while (engine.size() < size) {
    x = x * 1103515245u + 12345u;
    if ((x >> 28) < 3) {
      engine += char(0xE8 + ((x >> 8) & 1));
      engine += char(x >> 16);
      engine += char(x >> 24);
      engine += char(x >> 12);
      engine += (x & 0x400) ? '\xFF' : '\0';
    } else {
      engine += char(x >> 24);
    }
  }
  engine.resize(size);
  return engine;
}

}  // namespace vell::testing
