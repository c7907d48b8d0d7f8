// A translator's language file through the builder into message data and
// back through the loader's parser. Whatever file the builder accepts, the
// loader must read back the same 207 texts; whatever text the builder
// refuses to pack must really hold a NUL byte. The input also goes to the
// UTF-8 conversion on its own, for each code page it writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/loader_messages.h"
#include "setupdata/messages.h"
#include "toolkit/errors/build_error.h"
#include "toolkit/texts/ansi_encoding.h"
#include "toolkit/texts/language_file.h"
#include "toolkit/texts/message_writer.h"
#include "toolkit/writers/record_writer.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

bool HoldsNul(const vell::TLanguageText& language) {
  for (const std::string& text : language.Texts) {
    if (text.find('\0') != std::string::npos) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const uint32_t codePage : {0u, 1252u}) {
    try {
      const std::string encoded = vell::EncodeAnsi(input, codePage);
      // ASCII passes unchanged; nothing grows.
      Require(encoded.size() <= input.size());
      if (codePage == 0) Require(encoded == input);
    } catch (const vell::EBuildError&) {
    }
  }

  vell::TLanguageText language;
  try {
    language = vell::ParseLanguageText(input, "fuzz.txt");
  } catch (const vell::EBuildError&) {
    return 0;
  }
  Require(language.Texts.size() == size_t(vell::kLoaderMessageCount));
  std::string messageData;
  try {
    messageData = vell::BuildMessageData(language.Texts);
  } catch (const vell::EBuildError&) {
    Require(HoldsNul(language));
    return 0;
  }
  vell::LoadLoaderMessages(messageData.data(), messageData.size());  // raises nothing for the writer's data
  for (size_t i = 0; i < language.Texts.size(); ++i) Require(vell::LoaderMessages[i] == language.Texts[i]);
  const vell::TLanguageInput packed = vell::MakeLanguageInput(language);
  Require(packed.Name == language.Name && packed.MessageData == messageData);
  vell::ClearLoaderMessages();
  return 0;
}
