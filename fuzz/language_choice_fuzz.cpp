// The language choice and the message texts, from records assembled out of
// fuzzed parts so that every input reaches them: the /Lang= name, the
// detection mode, the system's languages and code page, the entries and
// their message data (packed by the builder, or raw bytes under a valid
// header, or raw bytes) all come from the input. Checks that the records
// read back as written, that a name match wins, that writer-made message
// data always loads, and that the message functions agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/loader_messages.h"
#include "base/text.h"
#include "fuzz/fuzz_parts.h"
#include "setupdata/language.h"
#include "setupdata/messages.h"
#include "setupdata/setup_records.h"
#include "toolkit/writers/record_writer.h"

namespace {

using vell::testing::Require;

class TStringSource : public vell::TRecordSource {
 public:
  explicit TStringSource(const std::string& bytes) : Bytes(bytes) {}
  void Read(void* buffer, uint32_t count) override {
    Require(count <= Bytes.size() - Position);  // the writer's records are whole
    Bytes.copy(static_cast<char*>(buffer), count, Position);
    Position += count;
  }

 private:
  const std::string& Bytes;
  size_t Position = 0;
};

// Value of a registry language text by a rule of its own: hex digits only,
// at most eight of them once leading zeros are dropped.
uint32_t ExpectedHex(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return 0;
  const size_t first = text.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  if (text.size() - first > 8) return 0;
  return uint32_t(std::strtoul(text.c_str() + first, nullptr, 16));
}

// In a single-byte code page, the system's here, the message and its
// arguments may be converted to UTF-8 before or after the substitution.
void CheckMessageFunctions(const std::vector<std::string>& args) {
  const bool singleByte = vell::LoaderMessagesCodePage == 0 || vell::LoaderMessagesCodePage == 1252;
  for (int n = 0; n < vell::kLoaderMessageCount; ++n) {
    const std::string& text = vell::LoaderMessages[size_t(n)];
    const std::string formatted = vell::FormatLoaderMessage(n, args);
    if (singleByte) Require(formatted == vell::CodePageToUtf8(0, vell::SubstituteArgs(text, args)));
    if (text.find('%') == std::string::npos) Require(formatted == vell::LoaderMessageText(n));
    if (args.size() == 1) Require(vell::FormatLoaderMessage(n, args[0]) == formatted);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vell::testing::TFuzzInput in(data, size);
  vell::TSetupHeaderInput header;
  header.LangDetectMode = in.Byte() % 4;
  header.StartupOptions = in.Byte();
  header.InstallTitle = in.Bytes(40);
  const uint32_t uiLanguage = in.U32();
  const uint32_t userLanguage = in.U32();
  const uint32_t ansiCodePage = vell::testing::TakeCodePage(in);
  const std::string langOption = in.Bytes(12);
  const std::string hexText = in.Bytes(12);
  std::vector<std::string> args(in.Byte() % 11);
  for (std::string& arg : args) arg = in.Bytes(24);

  std::vector<vell::testing::TFuzzedLanguage> wanted(in.Byte() % 5);
  for (auto& w : wanted) w = vell::testing::TakeLanguage(in);
  const int32_t requestedLater = int8_t(in.Byte());

  std::vector<vell::TLanguageInput> inputs;
  for (const auto& w : wanted) inputs.push_back(w.Input);
  const std::string records = vell::BuildSetupRecords(header, inputs);
  TStringSource source(records);
  vell::ReadSetupRecords(source, vell::SetupHeader, vell::LanguageEntries);
  Require(vell::SetupHeader.InstallTitle() == header.InstallTitle);
  Require(vell::SetupHeader.LangDetectMode() == header.LangDetectMode);
  Require(vell::SetupHeader.StartupOptions() == header.StartupOptions);
  Require(vell::LanguageEntryCount() == int32_t(wanted.size()));
  for (size_t i = 0; i < wanted.size(); ++i) {
    const vell::TSetupLanguageEntry& entry = vell::LanguageEntries[i];
    Require(entry.LangName() == wanted[i].Input.Name && entry.LangId() == wanted[i].Input.LangId &&
            entry.CodePage() == wanted[i].Input.CodePage && entry.MessageData() == wanted[i].Input.MessageData);
  }

  const vell::TLanguageEnvironment environment{[&] { return uiLanguage; }, [&] { return userLanguage; },
                                               [&] { return ansiCodePage; },
                                               [](uint32_t codePage) { return codePage % 2 == 0; }};
  const int32_t chosen = vell::ChooseLanguageEntry(&vell::EnumLanguageEntry, vell::SetupHeader.LangDetectMode(),
                                                   langOption, environment);
  Require(chosen == 0 || chosen < vell::LanguageEntryCount());
  if (!langOption.empty()) {
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (vell::SameLanguageName(wanted[i].Input.Name, langOption)) {
        Require(chosen == int32_t(i));
        break;
      }
    }
  }

  for (const int32_t index : {chosen, requestedLater}) {
    const int32_t before = vell::ActiveLanguageIndex;
    try {
      vell::ActivateLanguage(index);
    } catch (const vell::Exception& e) {
      Require(!wanted[size_t(index)].WriterMade);
      Require(vell::ActiveLanguageIndex == before);
      Require(std::string(e.what()) == vell::kBuiltInCorruptText);
    }
    if (index >= 0 && size_t(index) < wanted.size() && wanted[size_t(index)].WriterMade) {
      Require(vell::ActiveLanguageIndex == index);
      for (size_t n = 0; n < wanted[size_t(index)].Texts.size(); ++n)
        Require(vell::LoaderMessages[n] == wanted[size_t(index)].Texts[n]);
    }
    CheckMessageFunctions(args);
  }

  Require(vell::ParseHexLanguageText(hexText) == ExpectedHex(hexText));

  vell::ActiveLanguageIndex = -1;
  vell::LoaderMessagesCodePage = 0;
  vell::ReleaseLanguageEntries();
  vell::ClearLoaderMessages();
  return 0;
}
