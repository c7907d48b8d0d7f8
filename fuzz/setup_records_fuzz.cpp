// Fuzzes the setup records and the message data from memory, the way the
// loader meets them: read the header and the entries, choose one, load the
// messages of each. First byte, bit 0 clear: the rest is the content of
// block 1. Bit 0 set: the rest is the text part of message data, given a
// header with a valid size and CRC-32 so that mutations reach the texts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/exceptions.h"
#include "fuzz/fuzz_parts.h"
#include "setupdata/language.h"
#include "setupdata/messages.h"
#include "setupdata/setup_records.h"

namespace {

class TFuzzSource : public vell::TRecordSource {
 public:
  TFuzzSource(const uint8_t* data, size_t size) : Data(data), Size(size) {}
  void Read(void* buffer, uint32_t count) override {
    if (count > Size - Position) throw vell::ECompressDataError("Compressed block is corrupted");
    std::memcpy(buffer, Data + Position, count);
    Position += count;
  }

 private:
  const uint8_t* Data;
  size_t Size;
  size_t Position = 0;
};

void LoadMessages(const std::string& data) {
  try {
    vell::LoadLoaderMessages(data.data(), data.size());
  } catch (const vell::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] & 1) {
    LoadMessages(vell::testing::UnderValidHeader(std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
  } else {
    TFuzzSource source(data + 1, size - 1);
    vell::TSetupInfoHeader header;
    std::vector<vell::TSetupLanguageEntry> entries;
    try {
      vell::ReadSetupRecords(source, header, entries);
    } catch (const vell::Exception&) {
    }
    const vell::TLanguageEnvironment environment{[] { return 0x0411u; }, [] { return 0x0809u; }, [] { return 932u; },
                                                 [](uint32_t) { return true; }};
    const auto enumerate = [&entries](int32_t i, const vell::TSetupLanguageEntry*& entry) {
      if (i < 0 || size_t(i) >= entries.size()) return false;
      entry = &entries[size_t(i)];
      return true;
    };
    const int32_t chosen = vell::ChooseLanguageEntry(enumerate, header.LangDetectMode(), "JA", environment);
    if (chosen != 0 && size_t(chosen) >= entries.size()) __builtin_trap();
    for (const auto& entry : entries) LoadMessages(entry.MessageData());
  }
  vell::ClearLoaderMessages();
  return 0;
}
