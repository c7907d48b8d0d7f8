/*
 * Tests LoadLoaderMessages against message data built by a shared fixture or by WithHeader.
 * WithHeader builds the header, the signature followed by count, size, inverted size and CRC,
 * around arbitrary text bytes. All header, CRC and final-NUL checks run before any text is stored,
 * so those failures leave the table untouched. A shortage of texts shows up only while storing
 * them, after the earlier entries have already been replaced. The fixture clears the global table
 * before and after each test.
 */
#include "setupdata/messages.h"

#include <gtest/gtest.h>

#include "base/bytes.h"
#include "base/exceptions.h"
#include "container/crc32.h"
#include "tests/support/setup_data_fixtures.h"

namespace vell {
namespace {

class LoaderMessagesTest : public testing::Test {
 protected:
  void SetUp() override { ClearLoaderMessages(); }
  void TearDown() override { ClearLoaderMessages(); }

  static void FillWith(const std::string& prefix) {
    for (int i = 0; i < kLoaderMessageCount; ++i) LoaderMessages[size_t(i)] = prefix + std::to_string(i);
  }

  static std::vector<std::string> NewTexts() {
    std::vector<std::string> texts(kLoaderMessageCount);
    for (int i = 0; i < kLoaderMessageCount; ++i) texts[size_t(i)] = "new " + std::to_string(i);
    // One empty text covers a zero-length entry, stored as a lone NUL.
    texts[5] = "";
    return texts;
  }

  // Message data around any text bytes, with consistent size and CRC.
  static std::string WithHeader(const std::string& texts, uint32_t count = kLoaderMessageCount) {
    // The fields land at offsets 64, 68, 72 and 76. The size includes the 80-byte header, and the
    // CRC covers only the texts.
    std::string out(kMessageDataSignature, kMessageDataSignatureSize);
    const uint32_t size = uint32_t(kMessageDataHeaderSize + texts.size());
    AppendU32LE(out, count);
    AppendU32LE(out, size);
    AppendU32LE(out, ~size);
    AppendU32LE(out, Crc32Of(texts.data(), texts.size()));
    return out + texts;
  }

  static void ExpectCorrupt(const std::string& data, const char* why) {
    try {
      LoadLoaderMessages(data.data(), data.size());
      ADD_FAILURE() << why << ": accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.message(), kBuiltInCorruptText) << why;
    }
  }
};

TEST_F(LoaderMessagesTest, LoadsAllTextsAndIgnoresBytesAfterTheLast) {
  const auto texts = NewTexts();
  const std::string data = testdata::MessageData(texts);
  LoadLoaderMessages(data.data(), data.size());
  for (int i = 0; i < kLoaderMessageCount; ++i) EXPECT_EQ(LoaderMessages[size_t(i)], texts[size_t(i)]);

  // Bytes after the 207th text are never read. They still count in the size and CRC, and the data
  // still ends with a NUL.
  std::string body = data.substr(kMessageDataHeaderSize) + std::string("extra\0", 6);
  const std::string longer = WithHeader(body);
  FillWith("old ");
  LoadLoaderMessages(longer.data(), longer.size());
  EXPECT_EQ(LoaderMessages[206], "new 206");

  ClearLoaderMessages();
  for (const auto& entry : LoaderMessages) EXPECT_TRUE(entry.empty());
}

TEST_F(LoaderMessagesTest, FailedChecksLeaveTheTableUnchanged) {
  const std::string good = testdata::MessageData(NewTexts());
  const auto patched = [&](size_t offset, uint8_t value) {
    std::string s = good;
    s[offset] = char(value);
    return s;
  };
  const auto withU32 = [&](size_t offset, uint32_t value) {
    std::string s = good;
    PutU32LE(&s[offset], value);
    return s;
  };
  struct TCase {
    std::string Data;
    const char* Why;
  };
  // Example: WithHeader("x") is 81 bytes with a consistent size and CRC, but its last byte is 'x'
  // rather than NUL, so it is refused.
  const TCase cases[] = {
      {"", "empty"},
      {good.substr(0, 80), "80 bytes"},
      {WithHeader("x"), "81 bytes"},
      {patched(63, 1), "last signature NUL"},
      {patched(0, 'v'), "signature letter"},
      {withU32(72, ~uint32_t(good.size()) ^ 1), "DataSizeNot"},
      {good + '\0', "DataSize below the length"},
      {good.substr(0, good.size() - 1), "DataSize above the length"},
      {withU32(64, 206), "count 206"},
      {withU32(64, 208), "count 208"},
      {withU32(76, GetU32LE(&good[76]) ^ 0x10), "CRC"},
      {patched(100, uint8_t(good[100]) ^ 1), "text byte"},
      {WithHeader(good.substr(80, good.size() - 81) + "x"), "no final NUL"},
  };
  for (const auto& c : cases) {
    FillWith("old ");
    ExpectCorrupt(c.Data, c.Why);
    EXPECT_EQ(LoaderMessages[0], "old 0") << c.Why;
    EXPECT_EQ(LoaderMessages[206], "old 206") << c.Why;
  }
}

// Text 206 is missing, so the loop replaces entries 0 to 205 and finds the cursor at the end of
// the data when it reaches entry 206.
TEST_F(LoaderMessagesTest, MissingLastTextFailsAfterTheOthersWereReplaced) {
  const std::string good = testdata::MessageData(NewTexts());
  const std::string texts = good.substr(80);
  // Drop "new 206\0": 206 texts, CRC and final NUL still right.
  const std::string short206 = WithHeader(texts.substr(0, texts.size() - 8));
  FillWith("old ");
  ExpectCorrupt(short206, "206 texts");
  EXPECT_EQ(LoaderMessages[0], "new 0");
  EXPECT_EQ(LoaderMessages[205], "new 205");
  EXPECT_EQ(LoaderMessages[206], "old 206");
}

}  // namespace
}  // namespace vell
